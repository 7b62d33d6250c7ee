// Windows and web views live on the event-loop thread only: work for them is carried there and
// waited for.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <atomic>
#include <utility>

namespace ostrelka::shell {

// A context object on the event-loop thread that stays alive for the whole process, so that a
// worker never posts to an object that is gone. After `close()` nothing more is carried over and
// callers get `fallback`: the event loop has ended and would never run the work.
class GuiThread {
  public:
    GuiThread() : context_(new QObject) {}

    void close() { closed_ = true; }
    bool is_current() const { return QThread::currentThread() == context_->thread(); }
    QObject* context() const { return context_; }

    template <class Result, class Work>
    Result run(Result fallback, Work&& work) const {
        if (is_current()) return std::forward<Work>(work)();
        if (closed_) return fallback;
        Result result = std::move(fallback);
        QMetaObject::invokeMethod(
            context_, [&] { result = work(); }, Qt::BlockingQueuedConnection);
        return result;
    }

  private:
    QObject* context_;  // deliberately never deleted, see above
    std::atomic<bool> closed_{false};
};

}  // namespace ostrelka::shell
