// A download's file claimed on Windows: CREATE_NEW refuses any existing entry, a link included.
#include <windows.h>

#include "web/download_name.h"
#include "win32/wide_text.h"

namespace ostrelka::web {

ClaimResult claim_file_on_disk(const std::string& path) {
    HANDLE file = CreateFileW(win32::to_utf16(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return ClaimResult::claimed;
    }
    const DWORD error = GetLastError();
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? ClaimResult::taken
                                                                       : ClaimResult::failed;
}

}  // namespace ostrelka::web
