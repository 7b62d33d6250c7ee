// The other processes that the Win32 tests start from their own executable.
#pragma once

#include <windows.h>

#include <string>

#include "win32/wide_text.h"

namespace ostrelka::test {

// "<exe> --later-launch <identifier> [arguments]": a later launch of the program.
inline constexpr char kLaterLaunchRole[] = "--later-launch";
// "<exe> --record <file> <text>": writes the text into the file.
inline constexpr char kRecorderRole[] = "--record";

inline constexpr int kBecameFirst = 3;
inline constexpr int kFailed = 4;

inline std::wstring this_executable() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::wstring(path, length);
}

// Quotes one argument for CommandLineToArgvW; enough for the texts the tests pass.
inline std::wstring quoted(const std::wstring& argument) {
    return L"\"" + argument + L"\"";
}

}  // namespace ostrelka::test
