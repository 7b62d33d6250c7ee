#include "shell/qt_shell.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMenuBar>
#include <QStandardPaths>
#include <QTimer>

#include <utility>

#include "shell/common/url_conversion.h"
#include "shell/desktop_services/desktop_idle_time.h"
#include "shell/desktop_services/desktop_notifications.h"
#include "shell/desktop_services/dock_entry_service.h"
#include "shell/desktop_services/opener.h"
#include "shell/desktop_services/system_proxy.h"
#include "shell/page/local_scheme.h"

namespace ostrelka::shell {
namespace {

// Page-opened windows wait for the engine on the event loop; a few at once is plenty. Updates
// wait on the network, each for up to its time limits, so more of them may hang at once.
constexpr int kWindowWorkers = 4;
constexpr int kUpdateWorkers = 8;
constexpr int kStopGraceMilliseconds = 1000;

}  // namespace

QtShell::QtShell(WebProfileSource web_profile, BridgeDispatcher dispatcher,
                 const std::vector<std::unique_ptr<LifecycleHook>>& lifecycle_hooks,
                 LaunchCommandLine launch_command_line)
    : web_profile_(std::move(web_profile)),
      dispatcher_(std::move(dispatcher)),
      lifecycle_hooks_(lifecycle_hooks),
      launch_command_line_(std::move(launch_command_line)),
      timers_context_(std::make_unique<QObject>()),
      app_menu_(new AppMenuBar(qApp)) {
    window_workers_.setMaxThreadCount(kWindowWorkers);
    update_workers_.setMaxThreadCount(kUpdateWorkers);
}

WindowHandle QtShell::find_window(const std::string& label) {
    return windows_.find(label);
}

std::vector<WindowHandle> QtShell::windows() {
    const auto all = windows_.all();
    return {all.begin(), all.end()};
}

Expected<WindowHandle> QtShell::create_window(WindowSpec spec) {
    return gui_.run(Expected<WindowHandle>(Error{"the application is exiting"}),
                    [&] { return create_window_on_gui_thread(std::move(spec)); });
}

Expected<WindowHandle> QtShell::create_window_on_gui_thread(WindowSpec spec) {
    if (find_window(spec.label)) {
        return Error{"a window labelled \"" + spec.label + "\" already exists"};
    }
    QUrl content;
    if (const auto* asset = std::get_if<LocalAsset>(&spec.content)) {
        content = local_asset_url(asset->name);
        if (content.isEmpty()) return Error{"no embedded asset \"" + asset->name + "\""};
    } else {
        content = to_qurl(std::get<url::Url>(spec.content));
        if (!content.isValid()) {
            return Error{"unusable address: " + std::get<url::Url>(spec.content).href()};
        }
    }

    auto* window = new BrowserWindow(spec);
    auto handle = std::make_shared<QtShellWindow>(window, gui_);
    windows_.put(spec.label, handle);
    QObject::connect(window, &QObject::destroyed, gui_.context(),
                     [weak = weak_from_this(), label = spec.label] {
                         if (auto self = weak.lock()) self->windows_.erase(label);
                     });
    for (const auto& hook : lifecycle_hooks_) hook->window_created(*this, *window);
    app_menu_->attach(*window);
    // Shown before its web content: the first window is on the screen while the engine starts.
    window->present(spec);
    auto profile = web_profile_();
    if (!profile) {
        window->close();
        return profile.error();
    }
    window->open(spec, *profile, shared_from_this(), dispatcher_, content);
    return WindowHandle(handle);
}

void QtShell::run_async(WorkerPool pool, std::function<void()> task) {
    (pool == WorkerPool::updates ? update_workers_ : window_workers_).start(std::move(task));
}

// A single-shot timer dies with its context, so deleting the context in stop() drops every task
// that is still waiting.
void QtShell::run_later(std::chrono::milliseconds delay, std::function<void()> task) {
    gui_.run(0, [&] {
        if (timers_context_) QTimer::singleShot(delay, timers_context_.get(), std::move(task));
        return 0;
    });
}

void QtShell::set_later_launch_handler(LaterLaunchHandler handler) {
    gui_.run(0, [&] {
        later_launch_handler_ = std::move(handler);
        listen_for_later_launches();
        return 0;
    });
}

void QtShell::accept_later_launches(int listening_socket) {
    instance_socket_ = listening_socket;
    listen_for_later_launches();
}

// Until both the socket and the handler are there, later launches wait in the socket's backlog, so
// none is answered before it has been dealt with.
void QtShell::listen_for_later_launches() {
    if (later_launches_ || instance_socket_ < 0 || !later_launch_handler_) return;
    later_launches_ = std::make_unique<InstanceListener>(
        instance_socket_, [this](const LaunchCommandLine& later) { later_launch_handler_(later); });
}

void QtShell::stop_accepting_later_launches() {
    later_launches_.reset();
    instance_socket_ = -1;
}

Status QtShell::hand_to_default_handler(const std::string& serialized_address) {
    return open_with_desktop_handler(serialized_address);
}

void QtShell::notify(const std::string& title, const std::string& text,
                     NoticeActivation on_activated) {
    send_desktop_notification(title, text, std::move(on_activated));
}

void QtShell::notify_about_file(const std::string& title, const std::string& text,
                                const std::string& path) {
    send_file_notification(title, text, path);
}

std::unique_ptr<TransferProgress> QtShell::start_transfer() {
    return start_dock_transfer(gui_);
}

std::optional<std::uint32_t> QtShell::idle_milliseconds() {
    return gui_.run(std::optional<std::uint32_t>{}, [] { return desktop_idle_milliseconds(); });
}

// Off the event loop: a PAC file may take a while to fetch and run.
Expected<std::optional<ProxyRoute>> QtShell::proxy_for(const std::string& address) {
    return system_proxy_for(address);
}

std::optional<std::string> QtShell::downloads_folder() {
    const auto folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty()) return std::nullopt;
    return folder.toStdString();
}

Status QtShell::set_application_menu(const menu::MenuBar& bar) {
    return gui_.run(Status(Error{"the application is exiting"}), [&]() -> Status {
        if (auto installed = app_menu_->install(bar); !installed) return installed;
        for (const auto& handle : windows_.all()) {
            auto* window = handle->window();
            if (window && window->menuBar()->actions().isEmpty()) app_menu_->attach(*window);
        }
        return {};
    });
}

void QtShell::set_menu_handler(MenuHandler handler) {
    gui_.run(0, [&] {
        app_menu_->set_handler(std::move(handler));
        return 0;
    });
}

void QtShell::stop() {
    gui_.close();
    answer_restart(true);  // the loop has ended: an update's restart goes ahead
    stop_accepting_later_launches();
    timers_context_.reset();
    window_workers_.clear();
    update_workers_.clear();
    // Tasks blocked on the event loop are released here; a task that never ends is left behind.
    QDeadlineTimer grace(kStopGraceMilliseconds);
    const auto done = [this] {
        return window_workers_.waitForDone(5) && update_workers_.waitForDone(5);
    };
    while (!done() && !grace.hasExpired()) QCoreApplication::processEvents();
}

}  // namespace ostrelka::shell
