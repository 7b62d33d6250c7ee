#include "windows_core/installer_command.h"

namespace ostrelka::windows_core {
namespace {

std::string join(const std::vector<std::string>& parts) {
    std::string joined;
    for (const auto& part : parts) {
        if (!joined.empty()) joined.push_back(' ');
        joined += part;
    }
    return joined;
}

}  // namespace

std::string InstallerCommand::joined_parameters() const {
    return join(parameters);
}

std::string escape_nsis_argument(std::string_view argument) {
    const bool enclose =
        argument.empty() || argument.find_first_of(" \t/") != std::string_view::npos;
    std::string escaped;
    if (enclose) escaped.push_back('"');
    std::size_t pending_backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++pending_backslashes;
        } else {
            // Backslashes count as escapes only right before a quote: double them there.
            if (c == '"') escaped.append(pending_backslashes + 1, '\\');
            pending_backslashes = 0;
        }
        escaped.push_back(c);
    }
    if (enclose) {
        escaped.append(pending_backslashes, '\\');
        escaped.push_back('"');
    }
    return escaped;
}

std::string escape_msi_argument(std::string_view argument) {
    if (argument.find_first_of(" \"") == std::string_view::npos) return std::string(argument);
    auto enclose = [](std::string_view part) {
        std::string quoted = "\"\"";
        for (const char c : part) {
            if (c == '"') {
                quoted += "\"\"\"\"";
            } else {
                quoted.push_back(c);
            }
        }
        return quoted + "\"\"";
    };
    const auto equals = argument.find('=');
    if (argument.starts_with('-') && equals != std::string_view::npos) {
        return std::string(argument.substr(0, equals + 1)) + enclose(argument.substr(equals + 1));
    }
    return enclose(argument);
}

InstallerCommand nsis_command(const std::string& installer_path, InstallerMode mode,
                              const std::vector<std::string>& current_arguments,
                              const std::vector<std::string>& extra_arguments) {
    InstallerCommand command{installer_path, {}};
    auto& parameters = command.parameters;
    if (mode == InstallerMode::quiet) parameters.push_back("/S");
    if (mode == InstallerMode::passive) parameters.push_back("/P");
    parameters.push_back("/UPDATE");
    // The installer starts the new version afterwards, with the arguments this run was given.
    if (mode != InstallerMode::basic_interface) parameters.push_back("/R");
    parameters.push_back("/ARGS");
    for (const auto& argument : current_arguments) {
        parameters.push_back(escape_nsis_argument(argument));
    }
    parameters.insert(parameters.end(), extra_arguments.begin(), extra_arguments.end());
    return command;
}

InstallerCommand msi_command(const std::string& package_path, InstallerMode mode,
                             const std::vector<std::string>& current_arguments,
                             const std::vector<std::string>& extra_arguments,
                             const std::optional<std::string>& system_root) {
    InstallerCommand command{system_root ? *system_root + "\\System32\\msiexec.exe" : "msiexec.exe",
                             {}};
    auto& parameters = command.parameters;
    parameters.push_back("/i");
    parameters.push_back("\"" + package_path + "\"");
    switch (mode) {
        case InstallerMode::basic_interface:
            parameters.push_back("/qb+");
            break;
        case InstallerMode::quiet:
            parameters.push_back("/quiet");
            break;
        case InstallerMode::passive:
            parameters.push_back("/passive");
            break;
    }
    parameters.push_back("/promptrestart");
    parameters.insert(parameters.end(), extra_arguments.begin(), extra_arguments.end());
    parameters.push_back("AUTOLAUNCHAPP=True");
    std::vector<std::string> escaped;
    for (const auto& argument : current_arguments) escaped.push_back(escape_msi_argument(argument));
    parameters.push_back("LAUNCHAPPARGS=\"" + join(escaped) + "\"");
    return command;
}

}  // namespace ostrelka::windows_core
