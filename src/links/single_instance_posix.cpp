#include "links/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>

#include "common/identity.h"
#include "common/user_cache_folder.h"
#include "links/activation.h"

namespace ostrelka::links {
namespace {

using Clock = std::chrono::steady_clock;

// Names the lock and the socket that the launcher hands to the program proper across exec.
constexpr char kLauncherDescriptors[] = "OSTRELKA_INSTANCE_DESCRIPTORS";

std::string lock_path(const std::string& folder) {
    return folder + "/" + identity::kIdentifier + "-sim";
}
std::string socket_path(const std::string& folder) {
    return folder + "/" + identity::kIdentifier + "-siw";
}

std::string describe_errno(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

bool is_private_folder(const std::string& path, int extra_open_flags) {
    Descriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | extra_open_flags));
    struct stat status {};
    if (folder.get() < 0 || ::fstat(folder.get(), &status) != 0) return false;
    return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
}

// The socket's name as bind and connect take it. A runtime folder deep enough for the full path
// not to fit is reached through a descriptor of the folder instead, which names the same file.
class SocketAddress {
  public:
    explicit SocketAddress(const std::string& folder) {
        address_.sun_family = AF_UNIX;
        auto path = socket_path(folder);
        if (path.size() >= sizeof(address_.sun_path)) {
            folder_ = Descriptor(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            path = "/proc/self/fd/" + std::to_string(folder_.get()) + "/" + identity::kIdentifier +
                   "-siw";
        }
        std::memcpy(address_.sun_path, path.c_str(), path.size() + 1);
    }

    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address_); }
    socklen_t size() const { return sizeof(address_); }

  private:
    Descriptor folder_{-1};
    sockaddr_un address_{};
};

bool peer_is_this_user(int socket) {
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
    return size == sizeof(credentials) && credentials.uid == ::geteuid();
}

int milliseconds_left(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

bool wait_for(int socket, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd entry{socket, events, 0};
        const int ready = ::poll(&entry, 1, milliseconds_left(deadline));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

// One look for the running instance: a connected socket to it, or nothing.
std::optional<int> connect_to_instance(const SocketAddress& address) {
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket.get() < 0) return std::nullopt;
    if (::connect(socket.get(), address.get(), address.size()) != 0) {
        return std::nullopt;
    }
    return socket.release();
}

Status send_all(int socket, std::string_view bytes, Clock::time_point deadline) {
    while (!bytes.empty()) {
        const auto sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!wait_for(socket, POLLOUT, deadline))
                return Error{"the running instance did not read"};
        } else {
            return Error{describe_errno("sending to the running instance")};
        }
    }
    return {};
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
        return Error{describe_errno("creating " + cache->string())};
    }
    const auto folder = (*cache / (std::string(identity::kIdentifier) + "-instance")).string();
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return Error{describe_errno("creating " + folder)};
    }
    // Never follow a link here: someone else could have placed it before us.
    if (!is_private_folder(folder, O_NOFOLLOW)) {
        return Error{folder + " is not a folder private to this user"};
    }
    return folder;
}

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
        if (::fcntl(descriptor, F_SETFD, 0) != 0)
            return Error{describe_errno("keeping the instance")};
    }
    const auto names = std::to_string(lock_descriptor_) + "," + std::to_string(listening_socket_);
    if (::setenv(kLauncherDescriptors, names.c_str(), 1) != 0) {
        return Error{describe_errno("keeping the instance")};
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
    return std::optional<InstanceGuard>(std::in_place, lock, listening, socket_path(folder));
}

Expected<std::variant<InstanceGuard, AnotherInstanceRuns>> claim_single_instance(
    const std::string& folder) {
    const auto lock_file = lock_path(folder);
    Descriptor lock(::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (lock.get() < 0) return Error{describe_errno("opening " + lock_file)};
    int locked;
    do {
        locked = ::flock(lock.get(), LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        if (errno == EWOULDBLOCK)
            return std::variant<InstanceGuard, AnotherInstanceRuns>(AnotherInstanceRuns{});
        return Error{describe_errno("locking " + lock_file)};
    }

    const auto path = socket_path(folder);
    const SocketAddress address(folder);
    Descriptor listening(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (listening.get() < 0) return Error{describe_errno("creating the instance socket")};
    // Holding the lock, any socket file here was left by an instance that no longer runs.
    ::unlink(path.c_str());
    if (::bind(listening.get(), address.get(), address.size()) != 0) {
        return Error{describe_errno("binding " + path)};
    }
    if (::chmod(path.c_str(), 0600) != 0 || ::listen(listening.get(), SOMAXCONN) != 0) {
        const auto error = describe_errno("preparing " + path);
        ::unlink(path.c_str());
        return Error{error};
    }
    return std::variant<InstanceGuard, AnotherInstanceRuns>(
        std::in_place_type<InstanceGuard>, lock.release(), listening.release(), path);
}

std::string working_directory_or_empty() {
    std::error_code error;
    auto directory = std::filesystem::current_path(error);
    return error ? std::string() : directory.string();
}

Status hand_off(const std::string& folder, const LaunchCommandLine& handoff,
                const HandoffTiming& timing) {
    const auto frame = encode_handoff_frame(handoff);
    if (!frame) return frame.error();
    const SocketAddress address(folder);

    std::optional<int> found;
    for (int look = 0; look < timing.looks && !found; ++look) {
        found = connect_to_instance(address);
        if (!found) std::this_thread::sleep_for(timing.between_looks);
    }
    if (!found) return Error{"no running instance found"};
    Descriptor socket(*found);
    // The folder is private, but our command line goes to no one but ourselves regardless.
    if (!peer_is_this_user(socket.get()))
        return Error{"the instance socket belongs to another user"};

    const auto deadline = Clock::now() + timing.answer_wait;
    if (auto sent = send_all(socket.get(), *frame, deadline); !sent) return sent;
    // Tells the instance that no further frame is coming, so it need not wait for one.
    ::shutdown(socket.get(), SHUT_WR);
    for (;;) {
        if (!wait_for(socket.get(), POLLIN, deadline))
            return Error{"no answer from the running instance"};
        char answer = 0;
        const auto received = ::recv(socket.get(), &answer, 1, 0);
        if (received == 1) return {};
        if (received == 0) return Error{"the running instance closed the connection"};
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            return Error{describe_errno("reading the answer")};
        }
    }
}

HandoffConnection::HandoffConnection(int socket) : socket_(socket) {}

HandoffConnection::HandoffConnection(HandoffConnection&& other) noexcept
    : socket_(std::exchange(other.socket_, -1)), reader_(std::move(other.reader_)) {}

HandoffConnection::~HandoffConnection() {
    if (socket_ >= 0) ::close(socket_);
}

HandoffConnection::Progress HandoffConnection::read_available() {
    using State = HandoffFrameReader::State;
    char buffer[16384];
    while (reader_.state() == State::incomplete || reader_.state() == State::command_line) {
        const auto received = ::recv(socket_, buffer, sizeof(buffer), MSG_DONTWAIT);
        if (received > 0) {
            reader_.feed(std::string_view(buffer, static_cast<std::size_t>(received)));
        } else if (received < 0 && errno == EINTR) {
            continue;
        } else if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return Progress::waiting;
        } else {
            if (received == 0) reader_.end_of_stream();
            break;
        }
    }
    return reader_.state() == State::complete ? Progress::received : Progress::dropped;
}

bool HandoffConnection::has_command_line() const {
    return reader_.state() == HandoffFrameReader::State::command_line ||
           reader_.state() == HandoffFrameReader::State::complete;
}

std::optional<LaunchCommandLine> HandoffConnection::handoff() const {
    if (!has_command_line()) return std::nullopt;
    auto handoff = decode_handoff_data(reader_.format(), reader_.data());
    if (handoff) handoff->activation = decode_activation(reader_.activation_data());
    return handoff;
}

void HandoffConnection::answer() {
    const char answer = 1;
    (void)::send(socket_, &answer, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
}

std::vector<HandoffConnection> accept_handoff_connections(int listening_socket) {
    std::vector<HandoffConnection> accepted;
    for (;;) {
        const int socket =
            ::accept4(listening_socket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (socket < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return accepted;
        }
        HandoffConnection connection(socket);
        if (peer_is_this_user(socket)) accepted.push_back(std::move(connection));
    }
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
