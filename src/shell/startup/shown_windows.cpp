#include "shell/startup/shown_windows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

namespace ostrelka::shell {
namespace {

// A window manager may take a moment to map a window; the start must not wait on it for long.
constexpr qint64 kExposeWaitMilliseconds = 200;
constexpr int kEventSliceMilliseconds = 5;
constexpr auto kWindowSystemOnly =
    QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers;

QList<QWidget*> shown_windows() {
    QList<QWidget*> shown;
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowHandle()) shown.append(widget);
    }
    return shown;
}

bool all_exposed(const QList<QWidget*>& windows) {
    for (const auto* window : windows) {
        if (!window->windowHandle()->isExposed()) return false;
    }
    return true;
}

}  // namespace

void put_shown_windows_on_screen() {
    const auto windows = shown_windows();
    QElapsedTimer waited;
    waited.start();
    while (!all_exposed(windows) && waited.elapsed() < kExposeWaitMilliseconds) {
        QCoreApplication::processEvents(kWindowSystemOnly, kEventSliceMilliseconds);
    }
    for (auto* window : windows) window->repaint();
    QCoreApplication::processEvents(kWindowSystemOnly);
}

}  // namespace ostrelka::shell
