// The running application as the core sees it: windows found by label, the shared states, the
// asynchronous runtime and the desktop services.
#pragma once

#include <QPointer>
#include <QThreadPool>
#include <QWebEngineProfile>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

#include "shell/common/gui_thread.h"
#include "shell/common/lifecycle_hook.h"
#include "shell/instance/instance_listener.h"
#include "shell/page/bridge_endpoint.h"
#include "shell/shell_window.h"
#include "shell/window/app_menu_bar.h"
#include "shell_interface/labelled_windows.h"
#include "shell_interface/shell_context.h"

namespace ostrelka::shell {

class QtShell final : public Shell, public std::enable_shared_from_this<QtShell> {
  public:
    // The web profile comes from `web_profile` when the first window needs it: that call may start
    // the web engine.
    using WebProfileSource = std::function<Expected<QWebEngineProfile*>()>;
    QtShell(WebProfileSource web_profile, BridgeDispatcher dispatcher,
            const std::vector<std::unique_ptr<LifecycleHook>>& lifecycle_hooks,
            LaunchCommandLine launch_command_line);

    SharedState& state() override { return state_; }

    WindowHandle find_window(const std::string& label) override;
    std::vector<WindowHandle> windows() override;
    Expected<WindowHandle> create_window(WindowSpec spec) override;

    void run_async(WorkerPool pool, std::function<void()> task) override;
    void run_later(std::chrono::milliseconds delay, std::function<void()> task) override;

    LaunchCommandLine launch_command_line() override { return launch_command_line_; }
    void set_later_launch_handler(LaterLaunchHandler handler) override;
    // The single-instance guard's socket, which stays the guard's; later launches on it are read
    // once the later-launch handler is set, until stop_accepting_later_launches().
    void accept_later_launches(int listening_socket);
    void stop_accepting_later_launches();

    Status hand_to_default_handler(const std::string& serialized_address) override;
    void notify(const std::string& title, const std::string& text,
                NoticeActivation on_activated) override;
    void notify_about_file(const std::string& title, const std::string& text,
                           const std::string& path) override;
    std::unique_ptr<TransferProgress> start_transfer() override;
    std::optional<std::uint32_t> idle_milliseconds() override;
    std::optional<std::string> downloads_folder() override;
    Expected<std::optional<ProxyRoute>> proxy_for(const std::string& address) override;
    Status set_application_menu(const menu::MenuBar& bar) override;
    void set_menu_handler(MenuHandler handler) override;
    void end_process_for_update() override;  // update_exit.cpp
    PackageInstallAnswer install_package(const std::string& package_path) override;  // same
    bool restart_for_update() override;                                              // same
    // The event loop ended for the update's restart.
    bool restart_requested() const { return restart_requested_; }
    // Tells the update worker waiting in restart_for_update how the restart went: a user stayed,
    // or the loop has ended (then every later restart goes ahead at once).
    void answer_restart(bool going_ahead);

    const GuiThread& gui() const { return gui_; }

    // The event loop has ended: no more work is carried to it, queued and delayed tasks are
    // dropped, later launches are no longer read, and running tasks get a short while to finish.
    void stop();

  private:
    Expected<WindowHandle> create_window_on_gui_thread(WindowSpec spec);
    void listen_for_later_launches();

    SharedState state_;  // Yakinlik, then Hedef
    GuiThread gui_;
    WebProfileSource web_profile_;
    BridgeDispatcher dispatcher_;
    const std::vector<std::unique_ptr<LifecycleHook>>& lifecycle_hooks_;
    QThreadPool window_workers_;
    QThreadPool update_workers_;
    const LaunchCommandLine launch_command_line_;
    // Later launches and delayed tasks live on the event-loop thread and end with stop().
    int instance_socket_ = -1;
    LaterLaunchHandler later_launch_handler_;
    std::unique_ptr<InstanceListener> later_launches_;
    std::unique_ptr<QObject> timers_context_;
    std::atomic<bool> restart_requested_{false};
    // The update worker waiting for the restart's outcome, answered by the windows or by the stop.
    std::mutex restart_mutex_;
    std::shared_ptr<std::promise<bool>> restart_outcome_;
    std::shared_future<bool> restart_answered_;
    bool loop_ended_ = false;
    QPointer<AppMenuBar> app_menu_;  // owned by the application object, which outlives use

    LabelledWindows<QtShellWindow> windows_;
};

}  // namespace ostrelka::shell
