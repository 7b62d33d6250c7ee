#include "shell/window/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "placement/placement_storage.h"
#include "shell/window/browser_window.h"
#include "shell/window/page_full_screen.h"

namespace ostrelka::shell {
namespace {

using placement::Monitor;
using placement::Position;
using placement::Size;

// The record keeps physical pixels; Qt speaks in logical ones.
template <class Physical>
Physical to_physical(int logical, qreal ratio) {
    return static_cast<Physical>(std::lround(logical * ratio));
}
int to_logical(double physical, qreal ratio) {
    return static_cast<int>(std::lround(physical / ratio));
}

class QtPlacementWindow final : public placement::PlacementWindow {
  public:
    explicit QtPlacementWindow(BrowserWindow& window) : window_(window) {}

    const std::string& label() const override { return window_.label(); }

    // While a page holds the screen, the window is reported as it was before: that full screen is
    // the page's, not the user's choice.
    Expected<Size> inner_size() const override {
        const auto ratio = window_.devicePixelRatioF();
        const QSize content = before() ? before()->content_size : window_.content_size();
        return Size{to_physical<std::uint32_t>(content.width(), ratio),
                    to_physical<std::uint32_t>(content.height(), ratio)};
    }
    Expected<Position> outer_position() const override {
        const auto ratio = window_.devicePixelRatioF();
        // a window's pos() is its frame's corner
        const QPoint frame = before() ? before()->position : window_.pos();
        return Position{to_physical<std::int32_t>(frame.x(), ratio),
                        to_physical<std::int32_t>(frame.y(), ratio)};
    }
    Expected<bool> is_maximized() const override {
        return before() ? before()->state.testFlag(Qt::WindowMaximized) : window_.isMaximized();
    }
    Expected<bool> is_minimized() const override { return window_.isMinimized(); }
    Expected<bool> is_visible() const override { return window_.isVisible(); }
    Expected<bool> is_decorated() const override {
        return !window_.windowFlags().testFlag(Qt::FramelessWindowHint);
    }
    Expected<bool> is_fullscreen() const override {
        return before() ? before()->state.testFlag(Qt::WindowFullScreen) : window_.isFullScreen();
    }
    Expected<std::vector<Monitor>> monitors() const override {
        std::vector<Monitor> monitors;
        for (const auto* screen : QGuiApplication::screens()) {
            const auto ratio = screen->devicePixelRatio();
            const QRect area = screen->geometry();
            monitors.push_back({{to_physical<std::int32_t>(area.x(), ratio),
                                 to_physical<std::int32_t>(area.y(), ratio)},
                                {to_physical<std::uint32_t>(area.width(), ratio),
                                 to_physical<std::uint32_t>(area.height(), ratio)}});
        }
        return monitors;
    }

    Status set_decorated(bool decorated) override {
        if (decorated == is_decorated().value()) return {};
        // setWindowFlags() would hide and recreate the window in the middle of its first show;
        // telling the widget and its native window separately changes only the frame.
        const auto flags = window_.windowFlags() ^ Qt::FramelessWindowHint;
        window_.overrideWindowFlags(flags);
        if (auto* native = window_.windowHandle()) native->setFlags(flags);
        return {};
    }
    Status set_outer_position(Position position) override {
        const auto ratio = window_.devicePixelRatioF();
        window_.move(to_logical(position.x, ratio), to_logical(position.y, ratio));
        return {};
    }
    Status set_inner_size(Size size) override {
        const auto ratio = window_.devicePixelRatioF();
        window_.resize(window_.window_size_for(
            QSize(to_logical(size.width, ratio), to_logical(size.height, ratio))));
        return {};
    }
    Status maximize() override {
        window_.setWindowState(window_.windowState() | Qt::WindowMaximized);
        return {};
    }
    Status set_fullscreen(bool fullscreen) override {
        auto state = window_.windowState();
        state.setFlag(Qt::WindowFullScreen, fullscreen);
        if (state != window_.windowState()) window_.setWindowState(state);
        return {};
    }
    Status show() override {
        window_.show();
        return {};
    }
    Status set_focus() override {
        window_.raise();
        window_.activateWindow();
        return {};
    }

  private:
    const std::optional<PageFullScreen::Before>& before() const {
        return window_.page_full_screen().before();
    }

    BrowserWindow& window_;
};

std::optional<std::filesystem::path> file_from_environment() {
    return placement::placement_file_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

}  // namespace

Status WindowPlacement::start(QtShell& /*shell*/) {
    file_ = file_from_environment();
    tracker_ = std::make_unique<placement::PlacementTracker>(
        file_ ? placement::load_placement_file(*file_) : placement::PlacementRecords{});
    return {};
}

void WindowPlacement::window_created(QtShell& /*shell*/, BrowserWindow& window) {
    followed_.emplace(&window, Followed{});
    window.installEventFilter(this);
    connect(&window, &QObject::destroyed, this, [this, gone = &window] { forget(gone); });
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event) {
    if (auto* native = qobject_cast<QWindow*>(watched)) {
        const auto waiting = awaiting_exposure_.find(native);
        if (event->type() == QEvent::Expose && native->isExposed() &&
            waiting != awaiting_exposure_.end()) {
            auto* window = waiting->second;
            awaiting_exposure_.erase(waiting);
            native->removeEventFilter(this);
            restore(*window);
        }
        return false;
    }
    auto* window = qobject_cast<BrowserWindow*>(watched);
    const auto followed = followed_.find(window);
    if (!window || !tracker_ || followed == followed_.end()) return false;
    switch (event->type()) {
        case QEvent::Show:
            // Only once the window manager has framed the window are frame positions exact, so
            // the record waits for the window's first exposure.
            if (!followed->second.restored && window->windowHandle() &&
                awaiting_exposure_.emplace(window->windowHandle(), window).second) {
                window->windowHandle()->installEventFilter(this);
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (followed->second.restored && !restoring_ && !window->page_full_screen().active()) {
                follow_later(*window, event->type() == QEvent::Move
                                          ? placement::FollowSettling::Change::moved
                                          : placement::FollowSettling::Change::resized);
            }
            break;
        case QEvent::Close:
            if (followed->second.restored) {
                QtPlacementWindow placed(*window);
                tracker_->close_requested(placed);
            }
            break;
        default:
            break;
    }
    return false;
}

void WindowPlacement::restore(BrowserWindow& window) {
    QtPlacementWindow placed(window);
    restoring_ = true;
    tracker_->restore(placed);
    restoring_ = false;
    followed_[&window].restored = true;
}

// The record takes a window's state once the window manager has settled (FollowSettling).
void WindowPlacement::follow_later(BrowserWindow& window,
                                   placement::FollowSettling::Change change) {
    const auto now = placement::FollowSettling::Clock::now();
    if (const auto wait = followed_[&window].settling.changed(change, now)) {
        settle_after(window, *wait);
    }
}

void WindowPlacement::settle_after(BrowserWindow& window, std::chrono::milliseconds wait) {
    QTimer::singleShot(wait, &window, [this, target = &window] { settle(*target); });
}

void WindowPlacement::settle(BrowserWindow& window) {
    const auto found = followed_.find(&window);
    if (found == followed_.end()) return;
    const auto step = found->second.settling.settle(placement::FollowSettling::Clock::now());
    if (step.wait) settle_after(window, *step.wait);
    QtPlacementWindow placed(window);
    if (step.resized) tracker_->window_resized(placed, placed.inner_size().value());
    if (step.moved) tracker_->window_moved(placed, placed.outer_position().value());
}

void WindowPlacement::forget(BrowserWindow* window) {
    followed_.erase(window);
    std::erase_if(awaiting_exposure_,
                  [window](const auto& entry) { return entry.second == window; });
}

void WindowPlacement::exiting(QtShell& /*shell*/) {
    if (!file_ || !tracker_) return;
    // A closed window may linger hidden until its deferred deletion; its record was refreshed
    // when it was asked to close.
    std::vector<QtPlacementWindow> open;
    for (const auto& [window, followed] : followed_) {
        if (followed.restored && window->isVisible()) open.emplace_back(*window);
    }
    std::vector<placement::PlacementWindow*> windows;
    for (auto& window : open) windows.push_back(&window);
    (void)placement::save_placement_file(*file_, tracker_->records_for_save(windows));
}

}  // namespace ostrelka::shell
