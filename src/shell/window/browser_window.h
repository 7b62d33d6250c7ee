// One top-level window holding one web view. Deleted when closed.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QUrl>
#include <QWebEngineView>

#include <string>

#include "shell/page/bridge_endpoint.h"
#include "shell_interface/shell_context.h"

namespace ostrelka::shell {

class FindBar;
class OriginBar;
class PageCloseGuard;
class PageFullScreen;
class PagePrinting;
class StartCover;
class WebPage;

class BrowserWindow : public QMainWindow {
    Q_OBJECT
  public:
    // The window without its web content, which open() gives it. A window opened on the start
    // page shows the page's look in the meantime (StartCover), so the window can be on the screen
    // before the web engine has started.
    explicit BrowserWindow(const WindowSpec& spec);
    // The page ends first, while the window's tools it may still call on (its full screen) exist.
    ~BrowserWindow() override;

    // Gives the window its web view and page, and loads `content` in it.
    void open(const WindowSpec& spec, QWebEngineProfile* profile, ShellContext shell,
              BridgeDispatcher dispatcher, const QUrl& content);

    // Replaces the page whose renderer ended with a fresh one at the same zoom and answers it. The
    // engine gives a renderer that takes an ended one's place none of the profile's scripts, so a
    // page reloaded in place would have no bridge; the old page's pending bridge answers go with
    // it.
    WebPage* renew_page();

    const std::string& label() const { return label_; }
    QWebEngineView* view() const { return view_; }
    WebPage* page() const { return page_; }
    const DownloadHandler& download_handler() const { return on_download_; }
    FindBar& find_bar() const { return *find_bar_; }
    PageFullScreen& page_full_screen() const { return *page_full_screen_; }
    // Exists once open() has given the window its view.
    PagePrinting& printing() const { return *printing_; }

    // Sets the fixed size and minimum, centres the window on its screen and shows it focused.
    void present(const WindowSpec& spec);

    // Sizes count the web content alone, as the client area of a window without a menu bar would;
    // these convert between that and the whole window, whose menu bar sits above the content.
    QSize content_size() const;
    QSize window_size_for(QSize content) const;

  private:
    WebPage* make_page();

    std::string label_;
    WindowSpec spec_;
    QWebEngineProfile* profile_ = nullptr;
    ShellContext shell_;
    BridgeDispatcher dispatcher_;
    QWebEngineView* view_ = nullptr;
    WebPage* page_ = nullptr;
    PageCloseGuard* close_guard_ = nullptr;
    FindBar* find_bar_ = nullptr;
    OriginBar* origin_bar_ = nullptr;
    PageFullScreen* page_full_screen_ = nullptr;
    PagePrinting* printing_ = nullptr;
    QPointer<StartCover> start_cover_;
    DownloadHandler on_download_;
};

}  // namespace ostrelka::shell
