// A download's file claimed on Linux: created exclusively, never through a link.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "web/download_name.h"

namespace ostrelka::web {

ClaimResult claim_file_on_disk(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) {
        ::close(fd);
        return ClaimResult::claimed;
    }
    return errno == EEXIST ? ClaimResult::taken : ClaimResult::failed;
}

}  // namespace ostrelka::web
