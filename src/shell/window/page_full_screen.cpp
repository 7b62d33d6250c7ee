#include "shell/window/page_full_screen.h"

#include <QWebEngineFullScreenRequest>

#include "shell/page/panel_page.h"
#include "shell/page/web_page.h"
#include "shell/window/browser_window.h"
#include "shell/window/find_bar.h"

namespace ostrelka::shell {

PageFullScreen::PageFullScreen(BrowserWindow& window) : QObject(&window), window_(window) {}

void PageFullScreen::answer(QWebEngineFullScreenRequest request) {
    if (!request.toggleOn()) {
        request.accept();
        end();
        return;
    }
    if (!is_panel_address(request.origin())) {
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
