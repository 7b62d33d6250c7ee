// Where a downloaded installer is put: a new folder of its own in the temporary folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <utility>

#include "common/expected.h"

namespace ostrelka::update {

// Creates "<product>-<version>-updater-XXXXXX" in `temp_folder`, the six characters drawn from
// A-Z, a-z and 0-9 again while a folder of that name exists.
Expected<std::filesystem::path> create_install_folder(const std::filesystem::path& temp_folder,
                                                      const std::string& product,
                                                      const std::string& version);

// A new file (never one that exists already) written piece by piece, as a download arrives.
class NewFile {
  public:
    static Expected<NewFile> create(const std::filesystem::path& path);
    NewFile(NewFile&& other) noexcept;
    NewFile& operator=(NewFile&&) = delete;
    ~NewFile();  // closes a file that `close` has not

    Status write(std::span<const std::uint8_t> data);
    Status close();

  private:
    NewFile(std::filesystem::path path, std::intptr_t handle)
        : path_(std::move(path)), handle_(handle) {}

    std::filesystem::path path_;
    std::intptr_t handle_;  // the descriptor or HANDLE; -1 once closed
};

// Writes `data` as a new file (never over an existing one).
inline Status write_new_file(const std::filesystem::path& path,
                             std::span<const std::uint8_t> data) {
    auto file = NewFile::create(path);
    if (!file) return file.error();
    if (auto written = file->write(data); !written) return written;
    return file->close();
}

}  // namespace ostrelka::update
