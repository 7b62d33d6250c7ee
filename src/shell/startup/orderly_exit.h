// The end of a session ends the program the way closing its last window does: the event loop ends
// with status 0, then the placement is written and the web profile's data flushed. That covers
// SIGTERM (what systemd and the desktop send at logout), SIGHUP and SIGINT, and the session
// manager's end of an X11 session. No page is asked about unsaved work then: a question would hold
// up the logout. A second signal while the exit runs ends the process at once.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace ostrelka::shell {

class OrderlyExit : public QObject {
    Q_OBJECT
  public:
    // Once, when the application object exists.
    explicit OrderlyExit(QObject* parent);
    ~OrderlyExit() override;

  protected:
    // The session manager's end, like the platform's, reaches the application as a Quit event,
    // which would close (and so ask) every window first.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QSocketNotifier* signalled_;
};

}  // namespace ostrelka::shell
