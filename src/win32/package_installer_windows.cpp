// The Windows side of hand_to_package_installer: the NSIS installer itself, or msiexec for an MSI
// package, started through ShellExecuteW with the installer's command line. The installer starts
// the new version afterwards with this launch's arguments.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "update/package_installer_handoff.h"
#include "win32/shell_execute.h"
#include "win32/single_instance.h"
#include "win32/wide_text.h"
#include "windows_core/installer_command.h"

namespace ostrelka::update {
namespace {

std::optional<std::string> system_root() {
    const DWORD needed = GetEnvironmentVariableW(L"SYSTEMROOT", nullptr, 0);
    if (needed == 0) return std::nullopt;
    std::wstring value(needed, L'\0');
    const DWORD length = GetEnvironmentVariableW(L"SYSTEMROOT", value.data(), needed);
    if (length == 0 || length >= needed) return std::nullopt;
    value.resize(length);
    return win32::to_utf8(value);
}

}  // namespace

Status hand_to_package_installer(const std::filesystem::path& package) {
    std::vector<std::string> arguments = win32::command_line_arguments();
    if (!arguments.empty()) arguments.erase(arguments.begin());  // the executable path
    const std::string path = win32::to_utf8(package.wstring());
    // The program's installer mode: passive (progress only, no questions), no extra arguments.
    constexpr auto mode = windows_core::InstallerMode::passive;
    const auto command = package.extension() == L".msi"
                             ? windows_core::msi_command(path, mode, arguments, {}, system_root())
                             : windows_core::nsis_command(path, mode, arguments, {});
    return win32::start_program(command.program, command.joined_parameters());
}

}  // namespace ostrelka::update
