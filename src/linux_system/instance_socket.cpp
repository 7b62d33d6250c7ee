#include "linux_system/instance_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "common/identity.h"

namespace ostrelka::links {
namespace {

constexpr char kSocketName[] = "-siw";

int milliseconds_left(InstanceClock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - InstanceClock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

}  // namespace

std::string instance_lock_path(const std::string& folder) {
    return folder + "/" + identity::kIdentifier + "-sim";
}
std::string instance_socket_path(const std::string& folder) {
    return folder + "/" + identity::kIdentifier + kSocketName;
}

std::string errno_text(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
}
Descriptor::~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
}
int Descriptor::release() {
    return std::exchange(fd_, -1);
}

InstanceSocketAddress::InstanceSocketAddress(const std::string& folder) {
    address_.sun_family = AF_UNIX;
    auto path = instance_socket_path(folder);
    if (path.size() >= sizeof(address_.sun_path)) {
        folder_ = Descriptor(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        path = "/proc/self/fd/" + std::to_string(folder_.get()) + "/" + identity::kIdentifier +
               kSocketName;
    }
    std::memcpy(address_.sun_path, path.c_str(), path.size() + 1);
}

bool peer_is_this_user(int socket) {
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
    return size == sizeof(credentials) && credentials.uid == ::geteuid();
}

bool wait_for_socket(int socket, short events, InstanceClock::time_point deadline) {
    for (;;) {
        pollfd entry{socket, events, 0};
        const int ready = ::poll(&entry, 1, milliseconds_left(deadline));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

}  // namespace ostrelka::links
