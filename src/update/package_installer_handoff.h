// Giving a downloaded package to the system: its package manager installs it, or, where there is
// none, the desktop's default handler opens it in an installer of its own.
#pragma once

#include <filesystem>
#include <functional>

#include "common/expected.h"
#include "shell_interface/shell_context.h"

namespace ostrelka::update {

// How a package reached the system.
enum class Installation {
    installed,    // the package manager installed it: the new version is in place
    handed_over,  // the desktop's installer has it and takes over from this process
};

using PackageManager = std::function<PackageInstallAnswer(const std::filesystem::path& package)>;
using DefaultHandler = std::function<Status(const std::filesystem::path& package)>;

// The package manager installs `package` and is waited for; only where there is none does the
// default handler get it. A package manager's failure is final: the handler would only offer the
// same installation again, outside the program's view.
Expected<Installation> install_or_hand_off(const std::filesystem::path& package,
                                           const PackageManager& package_manager,
                                           const DefaultHandler& default_handler);

// Linux (linux_system/package_installer_xdg_open.cpp): opens `package` with the desktop's default
// application for it (through xdg-open), in a session of its own so that it outlives this process.
// Fails when the opener cannot be started or reports at once that it could not open the file.
// Windows (win32/package_installer_windows.cpp): starts the NSIS installer or msiexec with the
// installer's command line through ShellExecuteW. Fails with the system's reason when it cannot.
Status hand_to_package_installer(const std::filesystem::path& package);

}  // namespace ostrelka::update
