// The keys of a browser window that are no menu entries: Ctrl+P prints the page, Ctrl+F opens the
// find bar, F3 and Shift+F3 step through its matches, and Escape ends a full screen the page asked
// for. Letters follow the active keyboard layout as the menu's do (`chord_letter`). Keys pressed
// anywhere else (a dialog, an open menu, another window) are left alone.
#pragma once

#include <QObject>

namespace ostrelka::shell {

class BrowserWindow;

class WindowKeys : public QObject {
    Q_OBJECT
  public:
    // Owned by `window`.
    explicit WindowKeys(BrowserWindow& window);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    BrowserWindow& window_;
};

}  // namespace ostrelka::shell
