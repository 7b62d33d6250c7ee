// The window-placement facility: every window reopens where the user left it. A window's record
// is applied when the window is first shown, the record follows the window's moves and resizes,
// and all records are written to the placement file at an orderly exit.
#pragma once

#include <QObject>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include "placement/placement_tracker.h"
#include "shell/facility.h"

namespace ostrelka::shell {

class WindowPlacement final : public QObject, public Facility {
  public:
    Status start(QtShell& shell) override;
    void window_created(QtShell& shell, BrowserWindow& window) override;
    void exiting(QtShell& shell) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::optional<std::filesystem::path> file_;
    std::unique_ptr<placement::PlacementTracker> tracker_;
    // Windows whose record has been applied; only their moves and resizes are the user's.
    std::map<const QObject*, BrowserWindow*> restored_;
};

}  // namespace ostrelka::shell
