// What the single instance's two sides share on Linux: the names of the lock and the socket in the
// instance folder, descriptors that close themselves, the socket's address and the peer check.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <string>

namespace ostrelka::links {

using InstanceClock = std::chrono::steady_clock;

std::string instance_lock_path(const std::string& folder);
std::string instance_socket_path(const std::string& folder);

// "what: the system's text for errno".
std::string errno_text(const std::string& what);

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&& other) noexcept;
    ~Descriptor();
    int get() const { return fd_; }
    int release();

  private:
    int fd_;
};

// The socket's name as bind and connect take it. A runtime folder deep enough for the full path
// not to fit is reached through a descriptor of the folder instead, which names the same file.
class InstanceSocketAddress {
  public:
    explicit InstanceSocketAddress(const std::string& folder);

    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address_); }
    socklen_t size() const { return sizeof(address_); }

  private:
    Descriptor folder_{-1};
    sockaddr_un address_{};
};

bool peer_is_this_user(int socket);

// Polls `socket` for `events` until the deadline; false when it passed or polling failed.
bool wait_for_socket(int socket, short events, InstanceClock::time_point deadline);

}  // namespace ostrelka::links
