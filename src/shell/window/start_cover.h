// The start page's look, drawn by the window itself: the background and the pulsing product mark's
// first frame, where the page draws them. It covers the web view until the start page has loaded,
// so the mark is on the screen while the web engine is still starting.
#pragma once

#include <QWidget>

class QWebEngineView;

namespace ostrelka::shell {

class StartCover : public QWidget {
  public:
    explicit StartCover(QWidget* parent);

    // Lays the cover over the view, following its size, until the view's page has loaded.
    void cover_until_loaded(QWebEngineView& view);

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace ostrelka::shell
