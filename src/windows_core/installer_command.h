// Command lines of the Windows installers (NSIS and MSI) that replace the program.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrelka::windows_core {

enum class InstallerMode { basic_interface, quiet, passive };

struct InstallerCommand {
    std::string program;
    std::vector<std::string> parameters;

    std::string joined_parameters() const;  // one command-line text, single spaces between
};

// What a Windows program sees as one argument after its runtime splits the command line.
std::string escape_nsis_argument(std::string_view argument);
// The same for msiexec's property values, which double their quotes instead.
std::string escape_msi_argument(std::string_view argument);

// `current_arguments` are the program's own arguments without the executable path; the installer
// passes them to the new version it starts.
InstallerCommand nsis_command(const std::string& installer_path, InstallerMode mode,
                              const std::vector<std::string>& current_arguments,
                              const std::vector<std::string>& extra_arguments);
InstallerCommand msi_command(const std::string& package_path, InstallerMode mode,
                             const std::vector<std::string>& current_arguments,
                             const std::vector<std::string>& extra_arguments,
                             const std::optional<std::string>& system_root);

}  // namespace ostrelka::windows_core
