#include "linux_system/handoff_sender.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string_view>
#include <thread>

#include "linux_system/instance_socket.h"

namespace ostrelka::links {
namespace {

// One look for the running instance: a connected socket to it, or nothing.
std::optional<int> connect_to_instance(const InstanceSocketAddress& address) {
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket.get() < 0) return std::nullopt;
    if (::connect(socket.get(), address.get(), address.size()) != 0) {
        return std::nullopt;
    }
    return socket.release();
}

Status send_all(int socket, std::string_view bytes, InstanceClock::time_point deadline) {
    while (!bytes.empty()) {
        const auto sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!wait_for_socket(socket, POLLOUT, deadline))
                return Error{"the running instance did not read"};
        } else {
            return Error{errno_text("sending to the running instance")};
        }
    }
    return {};
}

}  // namespace

std::string working_directory_or_empty() {
    std::error_code error;
    auto directory = std::filesystem::current_path(error);
    return error ? std::string() : directory.string();
}

Status hand_off(const std::string& folder, const LaunchCommandLine& handoff,
                const HandoffTiming& timing) {
    const auto frame = encode_handoff_frame(handoff);
    if (!frame) return frame.error();
    const InstanceSocketAddress address(folder);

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

    const auto deadline = InstanceClock::now() + timing.answer_wait;
    if (auto sent = send_all(socket.get(), *frame, deadline); !sent) return sent;
    // Tells the instance that no further frame is coming, so it need not wait for one.
    ::shutdown(socket.get(), SHUT_WR);
    for (;;) {
        if (!wait_for_socket(socket.get(), POLLIN, deadline))
            return Error{"no answer from the running instance"};
        char answer = 0;
        const auto received = ::recv(socket.get(), &answer, 1, 0);
        if (received == 1) return {};
        if (received == 0) return Error{"the running instance closed the connection"};
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            return Error{errno_text("reading the answer")};
        }
    }
}

}  // namespace ostrelka::links
