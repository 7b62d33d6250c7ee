#include "update/install_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "update/install_folder_name.h"

namespace ostrelka::update {
namespace {

Error system_error(const std::string& what, int code) {
    return Error{what + ": " + std::strerror(code)};
}

}  // namespace

Expected<std::filesystem::path> create_install_folder(const std::filesystem::path& temp_folder,
                                                      const std::string& product,
                                                      const std::string& version) {
    for (;;) {
        const auto folder = temp_folder / install_folder_name(product, version);
        // mkdir refuses any existing name, a planted symbolic link included: then draw again.
        if (::mkdir(folder.c_str(), 0755) == 0) return folder;
        if (errno != EEXIST) return system_error("could not create " + folder.string(), errno);
    }
}

Expected<NewFile> NewFile::create(const std::filesystem::path& path) {
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (file < 0) return system_error("could not create " + path.string(), errno);
    return NewFile(path, file);
}

NewFile::NewFile(NewFile&& other) noexcept
    : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, -1)) {}

NewFile::~NewFile() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

Status NewFile::write(std::span<const std::uint8_t> data) {
    const int file = static_cast<int>(handle_);
    std::size_t written = 0;
    while (written < data.size()) {
        const ssize_t result = ::write(file, data.data() + written, data.size() - written);
        if (result < 0 && errno == EINTR) continue;
        if (result < 0) return system_error("could not write " + path_.string(), errno);
        written += static_cast<std::size_t>(result);
    }
    return {};
}

Status NewFile::close() {
    const int file = static_cast<int>(std::exchange(handle_, -1));
    if (::close(file) != 0) return system_error("could not write " + path_.string(), errno);
    return {};
}

}  // namespace ostrelka::update
