// One running instance per user on Linux: an advisory lock decides which launch is the first, and a
// Unix socket beside it (instance_folder.h) carries later launches' command lines to that
// instance. Plain POSIX, so it can run before anything else of the program exists.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/expected.h"

namespace ostrelka::links {

// The first instance's hold on the lock and its listening socket, kept until destruction.
class InstanceGuard {
  public:
    InstanceGuard(int lock_descriptor, int listening_socket, std::string socket_path);
    InstanceGuard(InstanceGuard&& other) noexcept;
    InstanceGuard& operator=(InstanceGuard&&) = delete;
    ~InstanceGuard();

    // Non-blocking; only peers of this user get past accept_handoff_connections.
    int listening_socket() const { return listening_socket_; }

    // Lets the lock and the socket survive this process's exec into the program proper, which
    // takes them back with adopt_launcher_guard.
    Status keep_across_exec() const;

  private:
    int lock_descriptor_;
    int listening_socket_;
    std::string socket_path_;
};

struct AnotherInstanceRuns {};

// Takes the lock in `folder`; the winner replaces whatever socket a crashed instance left behind.
Expected<std::variant<InstanceGuard, AnotherInstanceRuns>> claim_single_instance(
    const std::string& folder);

// The guard that the launcher claimed and kept across its exec into this process, or nothing when
// this process was started some other way.
std::optional<InstanceGuard> adopt_launcher_guard(const std::string& folder);

struct HandedOver {};

// What every launch does first: the first one gets the guard; a later one hands its command line,
// working directory and activation token to the running instance (whether or not that answers in
// time) and gets HandedOver, after which it ends with success.
Expected<std::variant<InstanceGuard, HandedOver>> claim_or_hand_off(
    const std::string& folder, const std::vector<std::string>& arguments);

}  // namespace ostrelka::links
