// Handing a downloaded package to the desktop's package installer.
#pragma once

#include <filesystem>

#include "common/expected.h"

namespace ostrelka::update {

// Opens `package` with the desktop's default application for it (through xdg-open), in a session
// of its own so that it outlives this process. Fails when the opener cannot be started or reports
// at once that it could not open the file.
Status hand_to_package_installer(const std::filesystem::path& package);

}  // namespace ostrelka::update
