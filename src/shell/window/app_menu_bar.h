// The application-wide menu on Qt: every window gets its own QMenuBar built from the one model.
// Shortcut letters follow the active keyboard layout, digits and signs their key's position
// (`ChordKey`). The editing chords (undo, redo, cut, copy, paste, select all) belong to the page:
// they reach it as the real key events, and the menu's entries send the same chord.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "shell/window/chord_key.h"
#include "shell_interface/menu_bar.h"
#include "shell_interface/shell_context.h"

class QMainWindow;
class QMenu;
class QWidget;

namespace ostrelka::shell {

// The browser windows on the screen, which the menu's "Exit" closes.
QList<QPointer<QWidget>> shown_browser_windows();

class AppMenuBar : public QObject {
    Q_OBJECT
  public:
    // Watches every key press of the application from here on, before the focused widget sees it:
    // the web view would otherwise take the chords first. Chords act only when the keyboard focus
    // is in a browser window (its web view, its menu bar or an open menu of it); anywhere else
    // they go to whatever has the focus.
    explicit AppMenuBar(QObject* parent = nullptr);

    // Keeps `bar` for every window attached from now on. Fails, keeping nothing, when a shortcut
    // has a key no key press can match.
    Status install(const menu::MenuBar& bar);
    void set_handler(MenuHandler handler);

    // Gives `window` a menu bar of its own from the installed model, which makes it a browser
    // window for the chords; nothing before `install`.
    void attach(QMainWindow& window);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // A normal entry (by identifier) or a standard one.
    using Choice = std::variant<std::string, menu::StandardAction>;

    struct Binding {
        ChordKey key;
        Qt::KeyboardModifiers modifiers;
        Choice choice;
    };

    void add_entry(QMenu& submenu, QWidget& window, const menu::MenuEntry& entry);
    void choose(const Choice& choice, QWidget* window);

    std::optional<menu::MenuBar> bar_;
    std::vector<Binding> bindings_;
    MenuHandler handler_;
};

}  // namespace ostrelka::shell
