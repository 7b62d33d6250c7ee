#include "shell/window/app_menu_bar.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWebEngineView>

#include "menu/accelerator.h"
#include "menu/standard_entry.h"
#include "shell/page/page_close_guard.h"

namespace ostrelka::shell {
namespace {

constexpr Qt::KeyboardModifiers kBoundModifiers =
    Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;

Qt::KeyboardModifiers modifiers_of(const menu::Accelerator& accelerator) {
    Qt::KeyboardModifiers modifiers;
    if (accelerator.ctrl) modifiers |= Qt::ControlModifier;
    if (accelerator.shift) modifiers |= Qt::ShiftModifier;
    if (accelerator.alt) modifiers |= Qt::AltModifier;
    return modifiers;
}

// The letter of an editing entry's chord (Ctrl with it), or nothing for any other entry.
std::optional<char> editing_chord_letter(menu::StandardAction action) {
    switch (action) {
        case menu::StandardAction::undo:
        case menu::StandardAction::redo:
        case menu::StandardAction::cut:
        case menu::StandardAction::copy:
        case menu::StandardAction::paste:
        case menu::StandardAction::select_all:
            return menu::standard_entry_look(action).shortcut->key.front();
        default:
            return std::nullopt;
    }
}

bool is_editing_chord(const std::variant<std::string, menu::StandardAction>& choice) {
    const auto* standard = std::get_if<menu::StandardAction>(&choice);
    return standard != nullptr && editing_chord_letter(*standard).has_value();
}

// Ctrl with `letter`, pressed and released, as the keyboard would send it to the view: the page's
// key handlers see it and the engine's own editing acts on it.
void send_chord(QWebEngineView& view, char letter) {
    QWidget* target = view.focusProxy() != nullptr ? view.focusProxy() : &view;
    const int key = Qt::Key_A + (letter - 'A');
    const auto keysym = static_cast<quint32>(letter - 'A' + 'a');
    constexpr quint32 kControlMask = 0x4;          // the X modifier state of Ctrl
    const QString typed(QChar(letter - 'A' + 1));  // what Ctrl with a letter types
    for (const auto type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent chord(type, key, Qt::ControlModifier, 0, keysym, kControlMask, typed);
        QCoreApplication::sendEvent(target, &chord);
    }
}

// The shortcut shown beside the entry's text and given to screen readers as the entry's key. The
// chords are matched in eventFilter, which keeps Qt's shortcut map from matching this one: that
// would follow the layout.
QAction* add_action(QMenu& submenu, const std::string& text,
                    const std::optional<menu::Accelerator>& shortcut) {
    auto* action = submenu.addAction(QString::fromStdString(text));
    if (shortcut) {
        action->setShortcut(
            QKeySequence(QString::fromStdString(menu::accelerator_text(*shortcut))));
    }
    return action;
}

// Set on every window that gets our menu bar: those are the browser windows.
constexpr char kBrowserWindowProperty[] = "ostrelkaBrowserWindow";

}  // namespace

QList<QPointer<QWidget>> shown_browser_windows() {
    QList<QPointer<QWidget>> windows;
    for (auto* top_level : QApplication::topLevelWidgets()) {
        if (top_level->property(kBrowserWindowProperty).toBool() && top_level->isVisible()) {
            windows.append(top_level);
        }
    }
    return windows;
}

namespace {

// The browser window that holds `widget`, or nullptr when the widget belongs to any other top-level
// window: a dialog (even one a browser window opened), a file chooser, a page's alert or prompt.
// An open menu counts as part of the window whose menu bar or view opened it.
QWidget* browser_window_holding(QWidget* widget) {
    while (widget != nullptr) {
        if (widget->property(kBrowserWindowProperty).toBool()) return widget;
        if (widget->isWindow() && widget->windowType() != Qt::Popup) return nullptr;
        widget = widget->parentWidget();
    }
    return nullptr;
}

// Whether `widget` is a web view or inside one (its focus proxy has the keyboard focus).
bool typed_into_page(QWidget& widget) {
    for (QWidget* inside = &widget; inside != nullptr && !inside->isWindow();
         inside = inside->parentWidget()) {
        if (qobject_cast<QWebEngineView*>(inside) != nullptr) return true;
    }
    return false;
}

}  // namespace

AppMenuBar::AppMenuBar(QObject* parent) : QObject(parent) {
    qApp->installEventFilter(this);
}

Status AppMenuBar::install(const menu::MenuBar& bar) {
    std::vector<Binding> bindings;
    auto bind = [&](const std::optional<menu::Accelerator>& shortcut, Choice choice) -> Status {
        if (!shortcut) return {};
        auto key = ChordKey::for_shortcut(shortcut->key);
        if (!key) return Error{"no key for the shortcut " + menu::accelerator_text(*shortcut)};
        bindings.push_back({*key, modifiers_of(*shortcut), std::move(choice)});
        return {};
    };
    for (const auto& submenu : bar.submenus) {
        for (const auto& entry : submenu.entries) {
            Status bound;
            if (auto* normal = std::get_if<menu::NormalEntry>(&entry)) {
                bound = bind(normal->shortcut, normal->identifier);
            } else if (auto* standard = std::get_if<menu::StandardEntry>(&entry)) {
                bound =
                    bind(menu::standard_entry_look(standard->action).shortcut, standard->action);
            }
            if (!bound) return bound;
        }
    }
    bar_ = bar;
    bindings_ = std::move(bindings);
    return {};
}

void AppMenuBar::set_handler(MenuHandler handler) {
    handler_ = std::move(handler);
}

void AppMenuBar::attach(QMainWindow& window) {
    if (!bar_) return;
    auto* menu_bar = new QMenuBar(&window);
    for (const auto& submenu : bar_->submenus) {
        QMenu* shown = menu_bar->addMenu(QString::fromStdString(submenu.title));
        for (const auto& entry : submenu.entries) add_entry(*shown, window, entry);
    }
    window.setMenuBar(menu_bar);
    window.setProperty(kBrowserWindowProperty, true);
}

void AppMenuBar::add_entry(QMenu& submenu, QWidget& window, const menu::MenuEntry& entry) {
    if (std::holds_alternative<menu::Separator>(entry)) {
        submenu.addSeparator();
        return;
    }
    QAction* action = nullptr;
    Choice choice;
    if (auto* normal = std::get_if<menu::NormalEntry>(&entry)) {
        action = add_action(submenu, normal->text, normal->shortcut);
        choice = normal->identifier;
    } else {
        auto standard = std::get<menu::StandardEntry>(entry).action;
        auto look = menu::standard_entry_look(standard);
        action = add_action(submenu, look.text, look.shortcut);
        action->setEnabled(look.enabled);
        choice = standard;
    }
    connect(action, &QAction::triggered, &window,
            [this, choice, target = &window] { choose(choice, target); });
}

void AppMenuBar::choose(const Choice& choice, QWidget* window) {
    if (auto* identifier = std::get_if<std::string>(&choice)) {
        if (handler_) handler_(*identifier);
        return;
    }
    if (window == nullptr) return;
    auto action = std::get<menu::StandardAction>(choice);
    if (auto letter = editing_chord_letter(action)) {
        // A menu chosen with the mouse may have left the view without the keyboard focus, and a
        // page without it has no focused frame.
        if (auto* view = window->findChild<QWebEngineView*>()) {
            view->setFocus(Qt::MenuBarFocusReason);
            send_chord(*view, *letter);
        }
        return;
    }
    switch (action) {
        case menu::StandardAction::close_window:
            window->close();
            break;
        case menu::StandardAction::quit:
            close_windows_in_turn(shown_browser_windows());
            break;
        case menu::StandardAction::minimize:
            window->showMinimized();
            break;
        case menu::StandardAction::maximize:
            window->showMaximized();
            break;
        default:
            break;
    }
}

bool AppMenuBar::eventFilter(QObject* watched, QEvent* event) {
    // A key press reaches its QWindow first and then the widget with the keyboard focus (an open
    // menu has it while it is open). Deciding at that widget, before it handles the key, leaves
    // every chord typed into a dialog to the dialog.
    // Before that, Qt asks the widget whether it takes the key itself (ShortcutOverride); a chord
    // of ours answers yes, so that its key press comes here and not to an entry's shortcut.
    const bool overriding = event->type() == QEvent::ShortcutOverride;
    if ((event->type() != QEvent::KeyPress && !overriding) || !watched->isWidgetType()) {
        return QObject::eventFilter(watched, event);
    }
    QWidget* window = browser_window_holding(static_cast<QWidget*>(watched));
    if (window == nullptr) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const auto modifiers = key->modifiers() & kBoundModifiers;
    for (const auto& binding : bindings_) {
        if (binding.modifiers != modifiers || !binding.key.matches(*key)) continue;
        if (overriding) {
            key->accept();
            return true;
        }
        // An editing chord typed into the page is the page's: its own handlers and the engine's
        // editing take the real key event.
        if (is_editing_chord(binding.choice) && typed_into_page(*static_cast<QWidget*>(watched))) {
            return false;
        }
        choose(binding.choice, window);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ostrelka::shell
