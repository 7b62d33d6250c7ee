#include "win32/shell_execute.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "win32/system_error.h"
#include "win32/wide_text.h"

namespace ostrelka::win32 {

std::string describe_windows_error(unsigned long code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length && buffer ? std::wstring(buffer, length) : std::wstring();
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
        text.pop_back();
    }
    if (text.empty()) return "Windows error " + std::to_string(code);
    return to_utf8(text);
}

bool open_with_default_handler(std::string_view address) {
    const std::wstring file = to_utf16(address);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ShellExecuteExW(&info) != FALSE;
}

std::string describe_shell_execute_failure(std::intptr_t code) {
    switch (code) {
        case 0:
            return "the system is out of memory or resources";
        case 2:
        case 3:
        case 5:
        case 8:
        case 11:
            return describe_windows_error(static_cast<unsigned long>(code));
        case 26:
            return "a sharing violation occurred";
        case 27:
        case 31:
            return "no application is associated with the installer";
        case 28:
        case 29:
        case 30:
            return "the DDE transaction failed";
        case 32:
            return "the specified DLL was not found";
        default:
            return "ShellExecuteW failed with code " + std::to_string(code);
    }
}

Status start_program(const std::string& program, const std::string& parameters) {
    const std::wstring file = to_utf16(program);
    const std::wstring arguments = to_utf16(parameters);
    const auto result = reinterpret_cast<std::intptr_t>(
        ShellExecuteW(nullptr, L"open", file.c_str(), arguments.c_str(), nullptr, SW_SHOW));
    if (result > 32) return {};
    return Error{describe_shell_execute_failure(result)};
}

}  // namespace ostrelka::win32
