#include "shell/startup/orderly_exit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <csignal>

namespace ostrelka::shell {
namespace {

constexpr std::array kSessionEndSignals = {SIGTERM, SIGHUP, SIGINT};

// The signal handler only writes a byte here; the event loop reads it. Nothing else is safe to do
// inside a handler.
int wake_pipe[2] = {-1, -1};
volatile std::sig_atomic_t exit_signalled = 0;

extern "C" void on_session_end_signal(int number) {
    if (exit_signalled != 0) {
        // Asked twice: whoever sends it will not wait for the orderly exit.
        struct sigaction fallback = {};
        fallback.sa_handler = SIG_DFL;
        sigaction(number, &fallback, nullptr);
        raise(number);
        return;
    }
    exit_signalled = 1;
    const int saved_errno = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = write(wake_pipe[1], &byte, 1);
    errno = saved_errno;
}

}  // namespace

OrderlyExit::OrderlyExit(QObject* parent) : QObject(parent), signalled_(nullptr) {
    if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        signalled_ = new QSocketNotifier(wake_pipe[0], QSocketNotifier::Read, this);
        connect(signalled_, &QSocketNotifier::activated, this, [] {
            char bytes[8];
            while (read(wake_pipe[0], bytes, sizeof bytes) > 0) {
            }
            QCoreApplication::exit(0);
        });
        struct sigaction handler = {};
        handler.sa_handler = on_session_end_signal;
        sigemptyset(&handler.sa_mask);
        handler.sa_flags = SA_RESTART;
        for (const int number : kSessionEndSignals) sigaction(number, &handler, nullptr);
    }
    QCoreApplication::instance()->installEventFilter(this);
}

OrderlyExit::~OrderlyExit() {
    // Signals from here on find no event loop to end: the default ends the process at once.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    for (const int number : kSessionEndSignals) sigaction(number, &fallback, nullptr);
    delete signalled_;
    signalled_ = nullptr;
    for (int& end : wake_pipe) {
        if (end != -1) close(end);
        end = -1;
    }
}

bool OrderlyExit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
        QCoreApplication::exit(0);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ostrelka::shell
