#include "win32/scheme_registration.h"

#include <windows.h>

#include "win32/wide_text.h"

namespace ostrelka::win32 {

std::vector<RegistryEntry> scheme_registration_entries(std::string_view scheme,
                                                       std::string_view identifier,
                                                       std::string_view executable) {
    const std::wstring key = L"Software\\Classes\\" + to_utf16(scheme);
    const std::wstring exe = to_utf16(executable);
    return {
        {key, L"", L"URL:" + to_utf16(identifier) + L" protocol"},
        {key, L"URL Protocol", L""},
        {key + L"\\DefaultIcon", L"", exe + L",0"},
        {key + L"\\shell\\open\\command", L"", L"\"" + exe + L"\" \"%1\""},
    };
}

Status write_registry_entries(const std::vector<RegistryEntry>& entries) {
    for (const auto& entry : entries) {
        HKEY key = nullptr;
        LSTATUS status =
            RegCreateKeyExW(HKEY_CURRENT_USER, entry.key.c_str(), 0, nullptr,
                            REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr, &key, nullptr);
        if (status != ERROR_SUCCESS) {
            return Error{"RegCreateKeyExW failed with error " + std::to_string(status)};
        }
        // REG_SZ with its terminating null character counted.
        status = RegSetValueExW(key, entry.value_name.empty() ? nullptr : entry.value_name.c_str(),
                                0, REG_SZ, reinterpret_cast<const BYTE*>(entry.data.c_str()),
                                static_cast<DWORD>((entry.data.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
        if (status != ERROR_SUCCESS) {
            return Error{"RegSetValueExW failed with error " + std::to_string(status)};
        }
    }
    return {};
}

}  // namespace ostrelka::win32
