// One running instance per user: an advisory lock decides which launch is the first, and a Unix
// socket beside it carries later launches' command lines to that instance. Plain POSIX, so it can
// run before anything else of the program exists.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/expected.h"
#include "links/handoff_frame.h"
#include "links/handoff_timing.h"

namespace ostrelka::links {

// $XDG_RUNTIME_DIR when it is a folder private to this user, otherwise
// "com.dorvane.ostrelka-instance" in the user's cache folder ($XDG_CACHE_HOME, or ~/.cache),
// created private if missing and refused if anyone else could reach into it.
Expected<std::string> instance_folder();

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

// This process's working directory, or empty when it cannot be read.
std::string working_directory_or_empty();

// Finds the running instance, sends it the frame and waits for its one-byte answer. Fails when no
// instance answered in time; the caller ends the launch the same way either way.
Status hand_off(const std::string& folder, const LaunchCommandLine& handoff,
                const HandoffTiming& timing = {});

struct HandedOver {};

// What every launch does first: the first one gets the guard; a later one hands its command line,
// working directory and activation token to the running instance (whether or not that answers in
// time) and gets HandedOver, after which it ends with success.
Expected<std::variant<InstanceGuard, HandedOver>> claim_or_hand_off(
    const std::string& folder, const std::vector<std::string>& arguments);

// One later launch's connection in the running instance.
class HandoffConnection {
  public:
    enum class Progress { waiting, received, dropped };

    explicit HandoffConnection(int socket);
    HandoffConnection(HandoffConnection&& other) noexcept;
    HandoffConnection& operator=(HandoffConnection&&) = delete;
    ~HandoffConnection();

    int socket() const { return socket_; }

    // Reads what has arrived without blocking. `received`: the command line and whatever
    // activation frame came with it; `dropped`: the peer left early or sent a frame beyond the
    // size bound; the connection is of no further use.
    Progress read_available();

    // The command line is in, while an activation frame may still be on its way. An older
    // launch sends none and keeps its side open, so the caller decides how long to wait for it.
    bool has_command_line() const;

    // Once the command line is in: what was handed over, or nothing for a format we do not know.
    std::optional<LaunchCommandLine> handoff() const;

    // Tells the later launch that its command line has been dealt with.
    void answer();

  private:
    int socket_;
    HandoffFrameReader reader_;
};

// Accepts every pending connection; connections from other users are closed unread.
std::vector<HandoffConnection> accept_handoff_connections(int listening_socket);

}  // namespace ostrelka::links
