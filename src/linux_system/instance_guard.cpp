#include "linux_system/instance_guard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <utility>

#include "links/activation.h"
#include "linux_system/handoff_sender.h"
#include "linux_system/instance_socket.h"

namespace ostrelka::links {
namespace {

// Names the lock and the socket that the launcher hands to the program proper across exec.
constexpr char kLauncherDescriptors[] = "OSTRELKA_INSTANCE_DESCRIPTORS";

}  // namespace

InstanceGuard::InstanceGuard(int lock_descriptor, int listening_socket, std::string socket_path)
    : lock_descriptor_(lock_descriptor),
      listening_socket_(listening_socket),
      socket_path_(std::move(socket_path)) {}

InstanceGuard::InstanceGuard(InstanceGuard&& other) noexcept
    : lock_descriptor_(std::exchange(other.lock_descriptor_, -1)),
      listening_socket_(std::exchange(other.listening_socket_, -1)),
      socket_path_(std::move(other.socket_path_)) {}

InstanceGuard::~InstanceGuard() {
    if (listening_socket_ >= 0) {
        ::close(listening_socket_);
        ::unlink(socket_path_.c_str());  // while still holding the lock, so no successor's socket
    }
    if (lock_descriptor_ >= 0) ::close(lock_descriptor_);
}

Status InstanceGuard::keep_across_exec() const {
    for (int descriptor : {lock_descriptor_, listening_socket_}) {
        if (::fcntl(descriptor, F_SETFD, 0) != 0) return Error{errno_text("keeping the instance")};
    }
    const auto names = std::to_string(lock_descriptor_) + "," + std::to_string(listening_socket_);
    if (::setenv(kLauncherDescriptors, names.c_str(), 1) != 0) {
        return Error{errno_text("keeping the instance")};
    }
    return {};
}

std::optional<InstanceGuard> adopt_launcher_guard(const std::string& folder) {
    const char* names = std::getenv(kLauncherDescriptors);
    if (!names) return std::nullopt;
    const std::string text = names;
    ::unsetenv(kLauncherDescriptors);  // nothing this process starts may think it holds them
    int lock = -1;
    int listening = -1;
    const char* end = text.data() + text.size();
    auto parsed = std::from_chars(text.data(), end, lock);
    if (parsed.ec != std::errc() || parsed.ptr == end || *parsed.ptr != ',') return std::nullopt;
    parsed = std::from_chars(parsed.ptr + 1, end, listening);
    if (parsed.ec != std::errc() || parsed.ptr != end || lock < 0 || listening < 0)
        return std::nullopt;

    // Only what the launcher really left behind: our lock, still held, and a listening socket.
    int accepting = 0;
    int domain = 0;
    socklen_t size = sizeof(int);
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0 ||
        ::getsockopt(listening, SOL_SOCKET, SO_ACCEPTCONN, &accepting, &size) != 0 || !accepting ||
        ::getsockopt(listening, SOL_SOCKET, SO_DOMAIN, &domain, &size) != 0 || domain != AF_UNIX) {
        return std::nullopt;
    }
    ::fcntl(lock, F_SETFD, FD_CLOEXEC);
    ::fcntl(listening, F_SETFD, FD_CLOEXEC);
    return std::optional<InstanceGuard>(std::in_place, lock, listening,
                                        instance_socket_path(folder));
}

Expected<std::variant<InstanceGuard, AnotherInstanceRuns>> claim_single_instance(
    const std::string& folder) {
    const auto lock_file = instance_lock_path(folder);
    Descriptor lock(::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (lock.get() < 0) return Error{errno_text("opening " + lock_file)};
    int locked;
    do {
        locked = ::flock(lock.get(), LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        if (errno == EWOULDBLOCK)
            return std::variant<InstanceGuard, AnotherInstanceRuns>(AnotherInstanceRuns{});
        return Error{errno_text("locking " + lock_file)};
    }

    const auto path = instance_socket_path(folder);
    const InstanceSocketAddress address(folder);
    Descriptor listening(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (listening.get() < 0) return Error{errno_text("creating the instance socket")};
    // Holding the lock, any socket file here was left by an instance that no longer runs.
    ::unlink(path.c_str());
    if (::bind(listening.get(), address.get(), address.size()) != 0) {
        return Error{errno_text("binding " + path)};
    }
    if (::chmod(path.c_str(), 0600) != 0 || ::listen(listening.get(), SOMAXCONN) != 0) {
        const auto error = errno_text("preparing " + path);
        ::unlink(path.c_str());
        return Error{error};
    }
    return std::variant<InstanceGuard, AnotherInstanceRuns>(
        std::in_place_type<InstanceGuard>, lock.release(), listening.release(), path);
}

Expected<std::variant<InstanceGuard, HandedOver>> claim_or_hand_off(
    const std::string& folder, const std::vector<std::string>& arguments) {
    auto claimed = claim_single_instance(folder);
    if (!claimed) return claimed.error();
    if (std::holds_alternative<AnotherInstanceRuns>(*claimed)) {
        (void)hand_off(
            folder, {working_directory_or_empty(), arguments, activation_token_from_environment()});
        return std::variant<InstanceGuard, HandedOver>(HandedOver{});
    }
    return std::variant<InstanceGuard, HandedOver>(std::move(std::get<InstanceGuard>(*claimed)));
}

}  // namespace ostrelka::links
