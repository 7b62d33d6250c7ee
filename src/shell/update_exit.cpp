// What the update flow asks of the running program: the package manager, the restart into an
// installed version, and the end of the process once an installer has taken over.
#include <QCoreApplication>

#include <cstdlib>
#include <ranges>

#include "shell/desktop_services/package_kit.h"
#include "shell/page/page_close_guard.h"
#include "shell/qt_shell.h"
#include "shell/window/app_menu_bar.h"

namespace ostrelka::shell {

// Not the orderly exit: the event loop is not asked to end, so the window placement is not saved.
// The lifecycle hooks let go of what would outlive the process, on the event-loop thread where
// their objects live, and the process ends with status 0 right after.
void QtShell::end_process_for_update() {
    gui_.run(0, [this] {
        for (const auto& hook : lifecycle_hooks_ | std::views::reverse) {
            hook->ending_at_once(*this);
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
bool QtShell::restart_for_update() {
    std::shared_future<bool> answered;
    bool asking = false;
    {
        std::lock_guard lock(restart_mutex_);
        if (loop_ended_) return true;  // the process is ending already
        // A restart already asked for answers this one too.
        if (!restart_outcome_) {
            restart_outcome_ = std::make_shared<std::promise<bool>>();
            restart_answered_ = restart_outcome_->get_future().share();
            asking = true;
        }
        answered = restart_answered_;
    }
    if (asking) {
        restart_requested_ = true;
        QMetaObject::invokeMethod(
            gui_.context(),
            [this] {
                auto windows = shown_browser_windows();
                if (windows.isEmpty()) {
                    QCoreApplication::exit(EXIT_SUCCESS);
                    return;
                }
                close_windows_in_turn(std::move(windows), [this] {
                    restart_requested_ = false;
                    answer_restart(false);
                });
            },
            Qt::QueuedConnection);
    }
    // Answered by a user who stays, or by the stop once the loop has ended for the restart.
    return answered.get();
}

void QtShell::answer_restart(bool going_ahead) {
    std::lock_guard lock(restart_mutex_);
    if (going_ahead) loop_ended_ = true;
    if (!restart_outcome_) return;
    restart_outcome_->set_value(going_ahead);
    restart_outcome_.reset();
}

}  // namespace ostrelka::shell
