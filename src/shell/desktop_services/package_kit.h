// Installing a package file through PackageKit, the system's package manager service.
#pragma once

#include <string>

#include "shell_interface/shell_context.h"

namespace ostrelka::shell {

// Asks PackageKit on the system bus to install the file, lets the desktop's authentication agent
// ask the user, and waits for the transaction's end on the calling thread (a worker: it runs an
// event loop of its own meanwhile). No package manager when PackageKit is not on the system bus.
PackageInstallAnswer install_with_package_kit(const std::string& package_path);

}  // namespace ostrelka::shell
