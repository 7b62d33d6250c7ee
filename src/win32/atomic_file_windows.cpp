// The placement file's replacement on Windows: the same promise as
// linux_system/atomic_file_posix.cpp gives on Linux, made with a flushed temporary file and
// MoveFileExW.
#include <windows.h>

#include <string>

#include "placement/atomic_file.h"
#include "win32/system_error.h"

namespace ostrelka::placement {
namespace {

Error last_error(const char* what) {
    return Error{std::string(what) + ": " + win32::describe_windows_error(GetLastError())};
}

Status write_temporary(const std::wstring& temporary, std::string_view text) {
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return last_error("create");
    Status status;
    while (status && !text.empty()) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1U << 30));
        if (!WriteFile(file, text.data(), chunk, &written, nullptr)) {
            status = last_error("write");
        } else {
            text.remove_prefix(written);
        }
    }
    if (status && !FlushFileBuffers(file)) status = last_error("flush");
    if (!CloseHandle(file) && status) status = last_error("close");
    return status;
}

}  // namespace

Status replace_file_atomically(const std::filesystem::path& target, std::string_view text) {
    // The process id keeps two processes from sharing a temporary name.
    const std::wstring destination = target.wstring();
    const std::wstring temporary = destination + L".tmp." + std::to_wstring(GetCurrentProcessId());
    if (auto written = write_temporary(temporary, text); !written) {
        DeleteFileW(temporary.c_str());
        return written;
    }
    const DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    if (!MoveFileExW(temporary.c_str(), destination.c_str(), flags)) {
        // Like rename() on Linux, MoveFileExW puts no file over a folder; an empty one holds
        // nothing worth keeping.
        const bool replaced = RemoveDirectoryW(destination.c_str()) &&
                              MoveFileExW(temporary.c_str(), destination.c_str(), flags);
        if (!replaced) {
            auto failure = last_error("replace");
            DeleteFileW(temporary.c_str());
            return failure;
        }
    }
    return {};
}

}  // namespace ostrelka::placement
