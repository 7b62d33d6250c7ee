#include "linux_system/handoff_connection.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>

#include "links/activation.h"
#include "linux_system/instance_socket.h"

namespace ostrelka::links {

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

}  // namespace ostrelka::links
