#include "shell/window/window_keys.h"

#include <QApplication>
#include <QKeyEvent>

#include "shell/window/browser_window.h"
#include "shell/window/chord_key.h"
#include "shell/window/find_bar.h"
#include "shell/window/page_full_screen.h"
#include "shell/window/page_printing.h"

namespace ostrelka::shell {
namespace {

constexpr Qt::KeyboardModifiers kChordModifiers =
    Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;

}  // namespace

WindowKeys::WindowKeys(BrowserWindow& window) : QObject(&window), window_(window) {
    // Before the focused widget sees the key: the web view would take it first.
    qApp->installEventFilter(this);
}

bool WindowKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    // Only keys for a widget of this window itself: a dialog or an open menu is a window of its
    // own, and keeps its keys.
    if (static_cast<QWidget*>(watched)->window() != &window_) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const auto modifiers = key->modifiers() & kChordModifiers;
    if (modifiers == Qt::ControlModifier) {
        const auto letter = chord_letter(*key);
        if (letter == 'P') {
            window_.printing().print();
            return true;
        }
        if (letter == 'F') {
            window_.find_bar().open();
            return true;
        }
    }
    if (key->key() == Qt::Key_F3 && (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier) {
        window_.find_bar().step(modifiers == Qt::ShiftModifier);
        return true;
    }
    if (key->key() == Qt::Key_Escape && modifiers == Qt::NoModifier &&
        window_.page_full_screen().active()) {
        window_.page_full_screen().leave();
        return true;
    }
    return false;
}

}  // namespace ostrelka::shell
