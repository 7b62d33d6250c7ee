// The running instance's side of the handoff socket: accepts later launches, reads each frame
// without blocking the event loop, and answers once the frame has been dealt with.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <functional>

#include "linux_system/handoff_connection.h"
#include "shell_interface/shell_context.h"

namespace ostrelka::shell {

class InstanceListener : public QObject {
    Q_OBJECT

  public:
    // `listening_socket` stays owned by the caller and must outlive the listener.
    InstanceListener(int listening_socket, LaterLaunchHandler on_handoff,
                     QObject* parent = nullptr);

  private:
    void accept_pending();

    int listening_socket_;
    LaterLaunchHandler on_handoff_;
    QSocketNotifier notifier_;
};

// One later launch's connection; deletes itself when done, answered or not.
class HandoffSession : public QObject {
    Q_OBJECT

  public:
    HandoffSession(links::HandoffConnection connection, LaterLaunchHandler on_handoff,
                   QObject* parent);

  private:
    void read_available();
    void hand_off();
    void finish();

    // Declared first so that it is destroyed last: the notifier must go before the socket closes.
    links::HandoffConnection connection_;
    LaterLaunchHandler on_handoff_;
    QSocketNotifier notifier_;
    QTimer deadline_;
    QTimer activation_wait_;
};

}  // namespace ostrelka::shell
