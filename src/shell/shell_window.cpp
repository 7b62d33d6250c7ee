#include "shell/shell_window.h"

#include "shell/common/program_trace.h"
#include "shell/common/url_conversion.h"
#include "shell/desktop_services/dock_entry_service.h"
#include "shell/page/web_page.h"
#include "shell/window/activation_focus.h"
#include "shell/window/window_badge.h"

namespace ostrelka::shell {
namespace {

Error window_closed() {
    return Error{"the window is closed"};
}

}  // namespace

QtShellWindow::QtShellWindow(BrowserWindow* window, const GuiThread& gui)
    : label_(window->label()), window_(window), gui_(gui) {}

template <class Result, class Work>
Result QtShellWindow::with_window(Work&& work) const {
    return gui_.run(Result(window_closed()), [&]() -> Result {
        if (!window_) return window_closed();
        return work(*window_);
    });
}

Expected<bool> QtShellWindow::is_focused() const {
    return with_window<Expected<bool>>(
        [](BrowserWindow& window) -> Expected<bool> { return window.isActiveWindow(); });
}

Expected<std::string> QtShellWindow::current_url() const {
    return with_window<Expected<std::string>>([](BrowserWindow& window) -> Expected<std::string> {
        return serialized(window.page()->url());
    });
}

Status QtShellWindow::navigate(const url::Url& address) {
    const QUrl target = to_qurl(address);
    if (!target.isValid()) return Error{"unusable address: " + address.href()};
    return with_window<Status>([&](BrowserWindow& window) {
        window.page()->load(target);
        return Status::success();
    });
}

Status QtShellWindow::evaluate_script(const std::string& script) {
    return with_window<Status>([&](BrowserWindow& window) {
        window.page()->runJavaScript(QString::fromStdString(script));
        if (trace_wanted()) trace("script " + window.label());
        return Status::success();
    });
}

Status QtShellWindow::show() {
    return with_window<Status>([](BrowserWindow& window) {
        window.show();
        return Status::success();
    });
}

Status QtShellWindow::unminimize() {
    return with_window<Status>([](BrowserWindow& window) {
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
        return Status::success();
    });
}

Status QtShellWindow::set_focus() {
    return with_window<Status>([](BrowserWindow& window) {
        window.raise();
        window.activateWindow();
        return Status::success();
    });
}

Status QtShellWindow::set_focus_with_activation(const ActivationToken& activation) {
    return with_window<Status>([&](BrowserWindow& window) {
        focus_with_activation(window, activation);
        return Status::success();
    });
}

Status QtShellWindow::set_zoom(double factor) {
    return with_window<Status>([&](BrowserWindow& window) {
        window.page()->setZoomFactor(factor);
        return Status::success();
    });
}

// Window lists that show window icons see the disc; docks see the application's largest count.
Status QtShellWindow::set_badge(std::uint32_t count) {
    return with_window<Status>([&](BrowserWindow& window) {
        show_window_badge(window, count > 0);
        set_dock_window_count(window, label_, count);
        return Status::success();
    });
}

}  // namespace ostrelka::shell
