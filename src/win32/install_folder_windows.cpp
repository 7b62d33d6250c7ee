// The Windows side of update/install_folder.h: the same promises as
// linux_system/install_folder_posix.cpp gives on Linux, made with CreateDirectoryW and CREATE_NEW.
#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>

#include "update/install_folder.h"
#include "update/install_folder_name.h"
#include "win32/system_error.h"
#include "win32/wide_text.h"

namespace ostrelka::update {
namespace {

Error last_error(const std::string& what, const std::filesystem::path& path) {
    const DWORD code = GetLastError();
    return Error{what + " " + win32::to_utf8(path.wstring()) + ": " +
                 win32::describe_windows_error(code)};
}

}  // namespace

Expected<std::filesystem::path> create_install_folder(const std::filesystem::path& temp_folder,
                                                      const std::string& product,
                                                      const std::string& version) {
    for (;;) {
        const auto folder = temp_folder / win32::to_utf16(install_folder_name(product, version));
        // Refuses any existing name, a planted link or junction included: then draw again.
        if (CreateDirectoryW(folder.c_str(), nullptr)) return folder;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return last_error("could not create", folder);
    }
}

Expected<NewFile> NewFile::create(const std::filesystem::path& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return last_error("could not create", path);
    return NewFile(path, reinterpret_cast<std::intptr_t>(file));
}

NewFile::NewFile(NewFile&& other) noexcept
    : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, -1)) {}

NewFile::~NewFile() {
    if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

Status NewFile::write(std::span<const std::uint8_t> data) {
    HANDLE file = reinterpret_cast<HANDLE>(handle_);
    while (!data.empty()) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1U << 30));
        if (!WriteFile(file, data.data(), chunk, &written, nullptr)) {
            return last_error("could not write", path_);
        }
        data = data.subspan(written);
    }
    return {};
}

Status NewFile::close() {
    HANDLE file = reinterpret_cast<HANDLE>(std::exchange(handle_, -1));
    if (!CloseHandle(file)) return last_error("could not write", path_);
    return {};
}

}  // namespace ostrelka::update
