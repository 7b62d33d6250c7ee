// Window placement: every window reopens where the user left it. A window's record
// is applied as soon as the window is on screen, the record follows the window's moves and
// resizes, and all records are written to the placement file at an orderly exit.
#pragma once

#include <QObject>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include "placement/follow_settling.h"
#include "placement/placement_tracker.h"
#include "shell/common/lifecycle_hook.h"

class QWindow;

namespace ostrelka::shell {

class WindowPlacement final : public QObject, public LifecycleHook {
  public:
    Status start(QtShell& shell) override;
    void window_created(QtShell& shell, BrowserWindow& window) override;
    void exiting(QtShell& shell) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Followed {
        bool restored = false;
        placement::FollowSettling settling;
    };

    void restore(BrowserWindow& window);
    void follow_later(BrowserWindow& window, placement::FollowSettling::Change change);
    void settle_after(BrowserWindow& window, std::chrono::milliseconds wait);
    void settle(BrowserWindow& window);
    void forget(BrowserWindow* window);

    std::optional<std::filesystem::path> file_;
    std::unique_ptr<placement::PlacementTracker> tracker_;
    std::map<BrowserWindow*, Followed> followed_;
    std::map<QWindow*, BrowserWindow*> awaiting_exposure_;
    bool restoring_ = false;
};

}  // namespace ostrelka::shell
