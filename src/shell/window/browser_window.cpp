#include "shell/window/browser_window.h"

#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <QWebEngineFullScreenRequest>

#include "shell/common/program_trace.h"
#include "shell/page/page_close_guard.h"
#include "shell/page/page_context_menu.h"
#include "shell/page/page_recovery_watch.h"
#include "shell/page/web_page.h"
#include "shell/window/find_bar.h"
#include "shell/window/origin_bar.h"
#include "shell/window/page_full_screen.h"
#include "shell/window/page_printing.h"
#include "shell/window/start_cover.h"
#include "shell/window/window_keys.h"

namespace ostrelka::shell {

BrowserWindow::BrowserWindow(const WindowSpec& spec)
    : label_(spec.label), on_download_(spec.on_download) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromStdString(spec.title));
    // The label names the window for its whole life; on X11 the window role carries exactly that,
    // so window and session managers (and our tests) can tell the program's windows apart.
    setWindowRole(QString::fromStdString(spec.label));
    find_bar_ = new FindBar(*this);
    page_full_screen_ = new PageFullScreen(*this);
    if (std::holds_alternative<LocalAsset>(spec.content)) {
        start_cover_ = new StartCover(this);
        setCentralWidget(start_cover_);
    }
}

BrowserWindow::~BrowserWindow() {
    delete view_;
}

void BrowserWindow::open(const WindowSpec& spec, QWebEngineProfile* profile, ShellContext shell,
                         BridgeDispatcher dispatcher, const QUrl& content) {
    spec_ = spec;
    profile_ = profile;
    shell_ = std::move(shell);
    dispatcher_ = std::move(dispatcher);
    view_ = new QWebEngineView(this);
    page_ = make_page();
    view_->setPage(page_);
    (new PageRecoveryWatch(this, [this] { return renew_page(); }))->watch(page_);
    close_guard_ = new PageCloseGuard(*this, *page_);
    new PageContextMenu(*view_, shell_);
    printing_ = new PagePrinting(*this);
    new WindowKeys(*this);

    // Another host's origin above the page while it shows one, the find bar under it while open.
    origin_bar_ = new OriginBar(*this);
    origin_bar_->watch(*page_);
    auto* content_area = new QWidget(this);
    auto* layout = new QVBoxLayout(content_area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(origin_bar_);
    layout->addWidget(view_, 1);
    layout->addWidget(find_bar_);
    if (start_cover_) takeCentralWidget();
    setCentralWidget(content_area);
    if (start_cover_) start_cover_->cover_until_loaded(*view_);
    view_->setUrl(content);
}

WebPage* BrowserWindow::renew_page() {
    auto* ended = page_;
    // The ended page can no longer hold the screen, nor its matches the find bar.
    page_full_screen_->end();
    find_bar_->close_bar();
    page_ = make_page();
    page_->setZoomFactor(ended->zoomFactor());
    view_->setPage(page_);
    close_guard_->watch(*page_);
    origin_bar_->watch(*page_);
    ended->deleteLater();
    return page_;
}

WebPage* BrowserWindow::make_page() {
    auto* page = new WebPage(profile_, view_, spec_, shell_, dispatcher_);
    // The window decides: a panel page may take the screen.
    connect(page, &QWebEnginePage::fullScreenRequested, page_full_screen_,
            [this](QWebEngineFullScreenRequest request) {
                page_full_screen_->answer(std::move(request));
            });
    return page;
}

namespace {

// The height the menu bar takes above content of this width (it wraps when too narrow).
int menu_bar_height(const QWidget* menu_bar, int width) {
    if (!menu_bar) return 0;
    const int for_width = menu_bar->heightForWidth(width);
    return for_width > 0 ? for_width : menu_bar->sizeHint().height();
}

}  // namespace

QSize BrowserWindow::content_size() const {
    return size() - QSize(0, menu_bar_height(menuWidget(), width()));
}

QSize BrowserWindow::window_size_for(QSize content) const {
    return content + QSize(0, menu_bar_height(menuWidget(), content.width()));
}

void BrowserWindow::present(const WindowSpec& spec) {
    setMinimumSize(window_size_for(QSize(spec.min_inner_width, spec.min_inner_height)));
    const QSize size = window_size_for(QSize(spec.inner_width, spec.inner_height));
    if (spec.centred && screen()) {
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size,
                                        screen()->availableGeometry()));
    } else {
        resize(size);
    }
    show();
    raise();
    activateWindow();
    trace("window-shown " + label_);
}

}  // namespace ostrelka::shell
