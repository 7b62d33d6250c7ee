// Full screen that a panel page asks for (a video's full-screen button, a presentation): the
// window fills the screen with the page alone, and returns to what it was when the page or the
// user (Escape) ends it. A page of any other host is refused. The window's placement record keeps
// the window as it was before: a full screen the page asked for is not the user's choice.
#pragma once

#include <QObject>
#include <QPoint>
#include <QSize>

#include <optional>

class QWebEngineFullScreenRequest;

namespace ostrelka::shell {

class BrowserWindow;

class PageFullScreen : public QObject {
    Q_OBJECT
  public:
    // Owned by `window`.
    explicit PageFullScreen(BrowserWindow& window);

    // The page asks to enter or to leave full screen.
    void answer(QWebEngineFullScreenRequest request);
    // Asks the page to leave full screen, as its own exit would.
    void leave();
    // Gives the window back at once; for a page that goes away while it holds the screen.
    void end();

    bool active() const { return before_.has_value(); }

    // The window as it was before the page took the screen.
    struct Before {
        Qt::WindowStates state;
        QSize content_size;
        QPoint position;
    };
    const std::optional<Before>& before() const { return before_; }

  private:
    void enter();

    BrowserWindow& window_;
    std::optional<Before> before_;
};

}  // namespace ostrelka::shell
