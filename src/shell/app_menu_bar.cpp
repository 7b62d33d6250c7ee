#include "shell/app_menu_bar.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <map>

#include "menu/accelerator.h"
#include "menu/standard_entry.h"

namespace ostrelka::shell {
namespace {

// Keys by physical position: X keycodes, which are evdev codes plus 8 (also under Wayland's
// xkb). The names are the characters a US layout prints on those keys.
const std::map<std::string, quint32>& key_positions() {
    static const std::map<std::string, quint32> positions = {
        {"1", 10}, {"2", 11}, {"3", 12}, {"4", 13}, {"5", 14}, {"6", 15},  {"7", 16},
        {"8", 17}, {"9", 18}, {"0", 19}, {"-", 20}, {"=", 21}, {"Q", 24},  {"W", 25},
        {"E", 26}, {"R", 27}, {"T", 28}, {"Y", 29}, {"U", 30}, {"I", 31},  {"O", 32},
        {"P", 33}, {"[", 34}, {"]", 35}, {"A", 38}, {"S", 39}, {"D", 40},  {"F", 41},
        {"G", 42}, {"H", 43}, {"J", 44}, {"K", 45}, {"L", 46}, {"Z", 52},  {"X", 53},
        {"C", 54}, {"V", 55}, {"B", 56}, {"N", 57}, {"M", 58}, {"F4", 70},
    };
    return positions;
}

constexpr Qt::KeyboardModifiers kBoundModifiers =
    Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;

Qt::KeyboardModifiers modifiers_of(const menu::Accelerator& accelerator) {
    Qt::KeyboardModifiers modifiers;
    if (accelerator.ctrl) modifiers |= Qt::ControlModifier;
    if (accelerator.shift) modifiers |= Qt::ShiftModifier;
    if (accelerator.alt) modifiers |= Qt::AltModifier;
    return modifiers;
}

std::optional<QWebEnginePage::WebAction> editing_action(menu::StandardAction action) {
    switch (action) {
        case menu::StandardAction::undo:
            return QWebEnginePage::Undo;
        case menu::StandardAction::redo:
            return QWebEnginePage::Redo;
        case menu::StandardAction::cut:
            return QWebEnginePage::Cut;
        case menu::StandardAction::copy:
            return QWebEnginePage::Copy;
        case menu::StandardAction::paste:
            return QWebEnginePage::Paste;
        case menu::StandardAction::select_all:
            return QWebEnginePage::SelectAll;
        default:
            return std::nullopt;
    }
}

QString label_of(const std::string& text, const std::optional<menu::Accelerator>& shortcut) {
    return QString::fromStdString(menu::entry_label(text, shortcut));
}

// Set on every window that gets our menu bar: those are the browser windows.
constexpr char kBrowserWindowProperty[] = "ostrelkaBrowserWindow";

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

}  // namespace

AppMenuBar::AppMenuBar(QObject* parent) : QObject(parent) {
    qApp->installEventFilter(this);
}

Status AppMenuBar::install(const menu::MenuBar& bar) {
    std::vector<Binding> bindings;
    auto bind = [&](const std::optional<menu::Accelerator>& shortcut, Choice choice) -> Status {
        if (!shortcut) return {};
        auto position = key_positions().find(shortcut->key);
        if (position == key_positions().end()) {
            return Error{"no key position for the shortcut " + menu::accelerator_text(*shortcut)};
        }
        bindings.push_back({position->second, modifiers_of(*shortcut), std::move(choice)});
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
        action = submenu.addAction(label_of(normal->text, normal->shortcut));
        choice = normal->identifier;
    } else {
        auto standard = std::get<menu::StandardEntry>(entry).action;
        auto look = menu::standard_entry_look(standard);
        action = submenu.addAction(label_of(look.text, look.shortcut));
        action->setEnabled(look.enabled);
        choice = standard;
    }
    // The shortcuts are matched in eventFilter; a QAction shortcut would follow the layout.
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
    if (auto editing = editing_action(action)) {
        // The page runs the command in its focused frame, exactly where the key chord would go;
        // a menu chosen with the mouse may have left the view without the keyboard focus, and a
        // page without it has no focused frame.
        if (auto* view = window->findChild<QWebEngineView*>()) {
            view->setFocus(Qt::MenuBarFocusReason);
            view->page()->triggerAction(*editing);
        }
        return;
    }
    switch (action) {
        case menu::StandardAction::close_window:
            window->close();
            break;
        case menu::StandardAction::quit:
            QCoreApplication::exit(0);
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
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) {
        return QObject::eventFilter(watched, event);
    }
    QWidget* window = browser_window_holding(static_cast<QWidget*>(watched));
    if (window == nullptr) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const auto modifiers = key->modifiers() & kBoundModifiers;
    for (const auto& binding : bindings_) {
        if (binding.keycode == key->nativeScanCode() && binding.modifiers == modifiers) {
            choose(binding.choice, window);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ostrelka::shell
