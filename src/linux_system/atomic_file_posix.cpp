#include "placement/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace ostrelka::placement {
namespace {

Error system_error(const std::string& what) {
    return Error{what + ": " + std::strerror(errno)};
}

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // close() can report a late write error, so the writer asks for it explicitly.
    bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

  private:
    int fd_;
};

Status write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return system_error("write");
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

// The temporary name carries the process id so that two processes never share one.
std::filesystem::path temporary_path(const std::filesystem::path& target) {
    auto temporary = target;
    temporary += ".tmp." + std::to_string(::getpid());
    return temporary;
}

Status write_temporary(const std::filesystem::path& temporary, std::string_view text) {
    // A leftover from a killed run with the same process id is ours to discard.
    ::unlink(temporary.c_str());
    FileDescriptor file(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (file.get() < 0) return system_error("create");
    if (auto written = write_all(file.get(), text); !written) return written;
    if (::fsync(file.get()) != 0) return system_error("fsync");
    if (!file.close()) return system_error("close");
    return {};
}

// Makes the rename itself survive a power cut.
void sync_folder(const std::filesystem::path& folder) {
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() >= 0) ::fsync(directory.get());
}

}  // namespace

Status replace_file_atomically(const std::filesystem::path& target, std::string_view text) {
    const auto temporary = temporary_path(target);
    if (auto written = write_temporary(temporary, text); !written) {
        ::unlink(temporary.c_str());
        return written;
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        // rename() will not put a file over a folder; an empty one holds nothing worth keeping.
        const bool replaced = (errno == EISDIR || errno == ENOTEMPTY || errno == EEXIST) &&
                              ::rmdir(target.c_str()) == 0 &&
                              ::rename(temporary.c_str(), target.c_str()) == 0;
        if (!replaced) {
            auto failure = system_error("rename");
            ::unlink(temporary.c_str());
            return failure;
        }
    }
    sync_folder(target.parent_path());
    return {};
}

}  // namespace ostrelka::placement
