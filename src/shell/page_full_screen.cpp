#include "shell/page_full_screen.h"

#include <QWebEngineFullScreenRequest>

#include "shell/browser_window.h"
#include "shell/find_bar.h"
#include "shell/url_conversion.h"
#include "shell/web_page.h"
#include "web/panel_address.h"

namespace ostrelka::shell {
namespace {

bool from_panel(const QUrl& origin) {
    const auto parsed = from_qurl(origin);
    return parsed && web::is_panel_address(*parsed);
}

}  // namespace

PageFullScreen::PageFullScreen(BrowserWindow& window) : QObject(&window), window_(window) {}

void PageFullScreen::answer(QWebEngineFullScreenRequest request) {
    if (!request.toggleOn()) {
        request.accept();
        end();
        return;
    }
    if (!from_panel(request.origin())) {
        request.reject();
        return;
    }
    request.accept();
    enter();
}

void PageFullScreen::enter() {
    if (active()) return;
    before_ = Before{window_.windowState(), window_.content_size(), window_.pos()};
    window_.find_bar().close_bar();
    if (auto* bar = window_.menuWidget()) bar->hide();
    window_.showFullScreen();
}

void PageFullScreen::leave() {
    if (auto* page = window_.page()) page->triggerAction(QWebEnginePage::ExitFullScreen);
}

void PageFullScreen::end() {
    if (!before_) return;
    const auto state = before_->state;
    before_.reset();
    if (auto* bar = window_.menuWidget()) bar->show();
    window_.setWindowState(state);
}

}  // namespace ostrelka::shell
