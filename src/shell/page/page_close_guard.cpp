#include "shell/page/page_close_guard.h"

#include <QCloseEvent>
#include <QWidget>

#include "shell/page/web_page.h"

namespace ostrelka::shell {

PageCloseGuard::PageCloseGuard(QWidget& window, WebPage& page) : QObject(&window), window_(window) {
    window.installEventFilter(this);
    watch(page);
}

void PageCloseGuard::watch(WebPage& page) {
    if (page_) disconnect(page_, nullptr, this, nullptr);
    page_ = &page;
    // A question the old page was asked ends with it.
    asking_page_ = false;
    // The page agrees: it has run beforeunload and, where it asked, the user chose to leave. A
    // page's own window.close() also lands here; it closes nothing, as before.
    connect(&page, &QWebEnginePage::windowCloseRequested, this, [this] {
        if (!asking_page_) return;
        page_agreed_ = true;
        window_.close();
    });
    connect(&page, &WebPage::leave_refused, this, [this] {
        if (!asking_page_) return;
        asking_page_ = false;
        emit kept_open();
    });
}

bool PageCloseGuard::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &window_ || event->type() != QEvent::Close || page_agreed_ || !page_) {
        return QObject::eventFilter(watched, event);
    }
    event->ignore();
    if (!asking_page_) {
        asking_page_ = true;
        page_->triggerAction(QWebEnginePage::RequestClose);
    }
    return true;
}

namespace {

// Asks one window at a time: the next only once the one before has closed.
class ClosingInTurn : public QObject {
  public:
    ClosingInTurn(QList<QPointer<QWidget>> windows, std::function<void()> on_stayed)
        : windows_(std::move(windows)), on_stayed_(std::move(on_stayed)) {}

    void close_next() {
        while (!windows_.isEmpty() && windows_.first().isNull()) windows_.removeFirst();
        if (windows_.isEmpty()) {
            deleteLater();
            return;
        }
        QWidget* window = windows_.takeFirst();
        connect(window, &QObject::destroyed, this, &ClosingInTurn::close_next);
        if (auto* guard = window->findChild<PageCloseGuard*>()) {
            connect(guard, &PageCloseGuard::kept_open, this, [this] {
                if (on_stayed_) on_stayed_();
                deleteLater();
            });
        }
        window->close();
    }

  private:
    QList<QPointer<QWidget>> windows_;
    std::function<void()> on_stayed_;
};

}  // namespace

void close_windows_in_turn(QList<QPointer<QWidget>> windows, std::function<void()> on_stayed) {
    (new ClosingInTurn(std::move(windows), std::move(on_stayed)))->close_next();
}

}  // namespace ostrelka::shell
