// The per-user registry entries that make Windows start the program for ostrelka:// links. The
// program never writes them while it runs; the installer does, and tests check them here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/expected.h"

namespace ostrelka::win32 {

struct RegistryEntry {
    std::wstring key;         // below HKEY_CURRENT_USER
    std::wstring value_name;  // empty: the key's default value
    std::wstring data;        // REG_SZ
};

// The four values for `scheme`, `identifier` and the program's full path `executable`.
std::vector<RegistryEntry> scheme_registration_entries(std::string_view scheme,
                                                       std::string_view identifier,
                                                       std::string_view executable);

// Creates the keys (non-volatile, KEY_READ | KEY_WRITE) and sets the values under
// HKEY_CURRENT_USER.
Status write_registry_entries(const std::vector<RegistryEntry>& entries);

}  // namespace ostrelka::win32
