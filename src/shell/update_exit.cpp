// What the update flow asks of the running program: the package manager, the restart into an
// installed version, and the end of the process once an installer has taken over.
#include <QCoreApplication>

#include <cstdlib>
#include <ranges>

#include "shell/desktop/package_kit.h"
#include "shell/page/page_close_guard.h"
#include "shell/qt_shell.h"
#include "shell/window/app_menu_bar.h"

namespace ostrelka::shell {

// Not the orderly exit: the event loop is not asked to end, so the window placement is not saved.
// The facilities let go of what would outlive the process, on the event-loop thread where their
// objects live, and the process ends with status 0 right after.
void QtShell::end_process_for_update() {
    gui_.run(0, [this] {
        for (const auto& facility : facilities_ | std::views::reverse) {
            facility->ending_at_once(*this);
        }
        return 0;
    });
    std::_Exit(EXIT_SUCCESS);
}

PackageInstallAnswer QtShell::install_package(const std::string& package_path) {
    return install_with_package_kit(package_path);
}

// Closes the windows as the menu's "Exit" does, each page asked first; the last one closing ends
// the loop, which is the orderly exit: the placement is saved and the single-instance lock given
// up, so the new version starts as the one instance. Application::run starts it. A user who stays
// on a page keeps this version running, the new one installed, until they quit.
void QtShell::restart_for_update() {
    restart_requested_ = true;
    QMetaObject::invokeMethod(
        gui_.context(),
        [this] {
            auto windows = shown_browser_windows();
            if (windows.isEmpty()) {
                QCoreApplication::exit(EXIT_SUCCESS);
                return;
            }
            close_windows_in_turn(std::move(windows), [this] { restart_requested_ = false; });
        },
        Qt::QueuedConnection);
}

}  // namespace ostrelka::shell
