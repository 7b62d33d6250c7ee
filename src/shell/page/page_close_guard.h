// Closing a browser window (its close button, the menu's "Close", Alt+F4) first runs its page's
// beforeunload: the window closes only once the page has agreed, which may mean the user was asked
// (`ask_to_leave_page`). Staying keeps the window and its page as they were.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace ostrelka::shell {

class WebPage;

class PageCloseGuard : public QObject {
    Q_OBJECT
  public:
    // Owned by `window`, whose page is `page`.
    PageCloseGuard(QWidget& window, WebPage& page);

    // The window has a new page (its renderer ended): that one is asked from now on.
    void watch(WebPage& page);

  signals:
    // The user chose to stay on the page: the window stays open.
    void kept_open();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget& window_;
    QPointer<WebPage> page_;
    bool asking_page_ = false;
    bool page_agreed_ = false;
};

// The menu's "Exit": closes the browser windows one after another, each asking its page first, and
// stops at the first window whose user stays, calling `on_stayed`. The last window closing ends the
// program as always.
void close_windows_in_turn(QList<QPointer<QWidget>> windows, std::function<void()> on_stayed = {});

}  // namespace ostrelka::shell
