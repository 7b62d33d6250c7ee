#include "shell/startup/application.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdlib>
#include <ranges>

#include "common/identity.h"
#include "linux_system/handoff_sender.h"
#include "shell/common/product_mark.h"
#include "shell/common/program_trace.h"
#include "shell/page/desktop_color_scheme.h"
#include "shell/page/local_scheme.h"
#include "shell/qt_shell.h"
#include "shell/startup/display_check.h"
#include "shell/startup/engine_switches.h"
#include "shell/startup/orderly_exit.h"
#include "shell/startup/program_restart.h"
#include "shell/startup/rendering_choice.h"
#include "shell/startup/shown_windows.h"
#include "shell/startup/web_profile.h"
#include "shell/window/browser_window.h"
#include "shell/window/download_tracker.h"

namespace ostrelka::shell {
namespace {

// The engine writes what the profile kept in memory (its cookies among them) when its network side
// closes the profile's stores, after the profile is gone; an engine ended at once can drop that
// write, and a cookie set just before the session ended was lost so. A bounded wait lets it happen.
void let_the_engine_close_its_stores() {
    constexpr int kStoreCloseMilliseconds = 300;
    QEventLoop settle;
    QTimer::singleShot(kStoreCloseMilliseconds, &settle, &QEventLoop::quit);
    settle.exec();
}

}  // namespace

Application::Application(int argc, char** argv)
    : argc_(argc),
      argv_(argv),
      executable_(own_executable()),
      launch_arguments_(argv, argv + argc) {}

Application::~Application() = default;

void Application::register_lifecycle_hook(std::unique_ptr<LifecycleHook> hook) {
    lifecycle_hooks_.push_back(std::move(hook));
}

void Application::install_dispatcher(BridgeDispatcher dispatcher) {
    dispatcher_ = std::move(dispatcher);
}

void Application::install_setup(SetupSequence setup) {
    setup_ = std::move(setup);
}

Status Application::build() {
    trace("program");
    const std::vector<std::string> arguments(argv_, argv_ + argc_);
    for (const auto& hook : lifecycle_hooks_) {
        if (auto status = hook->start_before_gui(arguments); !status) return status;
    }
    const auto platform = choose_display_platform();
    if (!platform) return platform.error();

    const bool software_drawing = choose_rendering();
    register_local_scheme();
    // Chosen for this process alone: the programs it starts (a browser, the restarted program)
    // choose for themselves.
    if (!platform->empty()) setenv("QT_QPA_PLATFORM", platform->c_str(), /*overwrite=*/1);
    {
        const NoOpenGlIntegration no_open_gl(software_drawing);
        const DesktopColorSchemeTheme color_scheme_theme;
        application_ = std::make_unique<QApplication>(argc_, argv_);
    }
    trace("application");
    if (!platform->empty()) unsetenv("QT_QPA_PLATFORM");
    QApplication::setApplicationName(QLatin1String(identity::kPackageName));
    QApplication::setApplicationVersion(QLatin1String(identity::kVersion));
    QApplication::setDesktopFileName(QLatin1String(identity::kIdentifier));
    QApplication::setWindowIcon(product_mark_icon());
    new OrderlyExit(application_.get());

    shell_ = std::make_shared<QtShell>(
        [this] { return web_profile(); }, dispatcher_, lifecycle_hooks_,
        // Qt itself gives the first window the focus with this launch's own token.
        LaunchCommandLine{links::working_directory_or_empty(), arguments, {}});
    for (const auto& hook : lifecycle_hooks_) {
        if (auto status = hook->start(*shell_); !status) return status;
    }
    return {};
}

// The web engine starts when the first window needs it. That window is shown by then, and it goes
// on the screen first: the engine's start holds the event loop for a few hundred milliseconds.
Expected<QWebEngineProfile*> Application::web_profile() {
    if (profile_) return profile_;
    put_shown_windows_on_screen();
    const EngineNetworkSwitches network_switches;
    auto profile = make_web_profile(nullptr, [this] { return shell_->start_transfer(); });
    if (!profile) return profile.error();
    profile_ = *profile;
    trace("web-profile");
    return profile_;
}

int Application::run() {
    bool set_up = false;
    QTimer::singleShot(0, application_.get(), [this, &set_up] {
        set_up = static_cast<bool>(setup_(shell_));
        trace("setup-done");
        if (!set_up) QCoreApplication::exit(EXIT_FAILURE);
    });
    const int status = application_->exec();
    shut_down(set_up);
    // An installed update: the new version takes over with this launch's arguments. Nothing is
    // left to report a failure to; the user can start it again.
    if (shell_->restart_requested()) (void)start_detached(executable_, launch_arguments_);
    return status;
}

void Application::shut_down(bool orderly) {
    shell_->stop();
    // Only a run that was set up ends in order (the placement file is saved then); after a failed
    // setup the lifecycle hooks merely let go of what would outlive the process.
    for (const auto& hook : lifecycle_hooks_ | std::views::reverse) {
        if (orderly) {
            hook->exiting(*shell_);
        } else {
            hook->ending_at_once(*shell_);
        }
    }

    if (profile_) end_unfinished_downloads(*profile_);
    // Pages must be gone before their profile, and the profile before the web engine.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Collected first: deleting a window also deletes top-level widgets it owns (its menus), which
    // would leave dangling entries in the list being walked.
    QList<BrowserWindow*> open_windows;
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<BrowserWindow*>(widget)) open_windows.append(window);
    }
    qDeleteAll(open_windows);
    delete profile_;
    profile_ = nullptr;
    let_the_engine_close_its_stores();
    application_.reset();
}

}  // namespace ostrelka::shell
