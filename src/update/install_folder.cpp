#include "update/install_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

Status write_new_file(const std::filesystem::path& path, std::span<const std::uint8_t> data) {
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (file < 0) return system_error("could not create " + path.string(), errno);
    std::size_t written = 0;
    while (written < data.size()) {
        const ssize_t result = ::write(file, data.data() + written, data.size() - written);
        if (result < 0 && errno == EINTR) continue;
        if (result < 0) {
            const int code = errno;
            ::close(file);
            return system_error("could not write " + path.string(), code);
        }
        written += static_cast<std::size_t>(result);
    }
    if (::close(file) != 0) return system_error("could not write " + path.string(), errno);
    return {};
}

}  // namespace ostrelka::update
