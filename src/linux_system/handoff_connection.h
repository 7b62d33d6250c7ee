// The running instance's side of the single instance on Linux: later launches' connections.
#pragma once

#include <optional>
#include <vector>

#include "links/handoff_frame.h"

namespace ostrelka::links {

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
