#include "shell/instance/instance_listener.h"

#include <chrono>
#include <utility>

#include "links/handoff_timing.h"

namespace ostrelka::shell {
namespace {

// A later launch stops waiting after this long, so a connection that has not sent its frame by
// then is of no use to anyone; dropping it keeps silent clients from piling up.
constexpr std::chrono::milliseconds kSessionDeadline = links::HandoffTiming{}.answer_wait;
// A launch of an older version sends no activation frame and keeps its side open; after its
// command line, nothing that has not come within this time is coming.
constexpr std::chrono::milliseconds kActivationWait{200};

}  // namespace

InstanceListener::InstanceListener(int listening_socket, LaterLaunchHandler on_handoff,
                                   QObject* parent)
    : QObject(parent),
      listening_socket_(listening_socket),
      on_handoff_(std::move(on_handoff)),
      notifier_(listening_socket, QSocketNotifier::Read) {
    connect(&notifier_, &QSocketNotifier::activated, this, &InstanceListener::accept_pending);
}

void InstanceListener::accept_pending() {
    for (auto& connection : links::accept_handoff_connections(listening_socket_)) {
        new HandoffSession(std::move(connection), on_handoff_, this);
    }
}

HandoffSession::HandoffSession(links::HandoffConnection connection, LaterLaunchHandler on_handoff,
                               QObject* parent)
    : QObject(parent),
      connection_(std::move(connection)),
      on_handoff_(std::move(on_handoff)),
      notifier_(connection_.socket(), QSocketNotifier::Read) {
    connect(&notifier_, &QSocketNotifier::activated, this, &HandoffSession::read_available);
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, &HandoffSession::finish);
    deadline_.start(kSessionDeadline);
    activation_wait_.setSingleShot(true);
    connect(&activation_wait_, &QTimer::timeout, this, &HandoffSession::hand_off);
    // The frame may have arrived with the connection.
    QMetaObject::invokeMethod(this, &HandoffSession::read_available, Qt::QueuedConnection);
}

void HandoffSession::read_available() {
    if (!notifier_.isEnabled()) return;
    switch (connection_.read_available()) {
        case links::HandoffConnection::Progress::waiting:
            if (connection_.has_command_line() && !activation_wait_.isActive()) {
                activation_wait_.start(kActivationWait);
            }
            return;
        case links::HandoffConnection::Progress::dropped:
            finish();
            return;
        case links::HandoffConnection::Progress::received:
            hand_off();
            return;
    }
}

void HandoffSession::hand_off() {
    notifier_.setEnabled(false);
    // A frame of a format we do not know is answered all the same, unused.
    if (auto handoff = connection_.handoff()) on_handoff_(*handoff);
    connection_.answer();
    finish();
}

void HandoffSession::finish() {
    notifier_.setEnabled(false);
    deadline_.stop();
    activation_wait_.stop();
    deleteLater();
}

}  // namespace ostrelka::shell
