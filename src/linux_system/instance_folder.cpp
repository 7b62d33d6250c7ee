#include "linux_system/instance_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "common/identity.h"
#include "common/user_cache_folder.h"
#include "linux_system/instance_socket.h"

namespace ostrelka::links {
namespace {

bool is_private_folder(const std::string& path, int extra_open_flags) {
    Descriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | extra_open_flags));
    struct stat status {};
    if (folder.get() < 0 || ::fstat(folder.get(), &status) != 0) return false;
    return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
}

}  // namespace

Expected<std::string> instance_folder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        if (is_private_folder(runtime, 0)) return std::string(runtime);
    }
    // Not a shared folder such as /tmp, where another user could make our folder first.
    const auto cache = user_cache_folder();
    if (!cache) {
        return Error{"neither XDG_RUNTIME_DIR nor a cache folder (XDG_CACHE_HOME, HOME) is set"};
    }
    if (::mkdir(cache->c_str(), 0700) != 0 && errno != EEXIST) {
        return Error{errno_text("creating " + cache->string())};
    }
    const auto folder = (*cache / (std::string(identity::kIdentifier) + "-instance")).string();
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return Error{errno_text("creating " + folder)};
    }
    // Never follow a link here: someone else could have placed it before us.
    if (!is_private_folder(folder, O_NOFOLLOW)) {
        return Error{folder + " is not a folder private to this user"};
    }
    return folder;
}

}  // namespace ostrelka::links
