// The running program on Windows, the web view aside: the event loop is this thread's message
// loop, the asynchronous runtime is a thread per task (so no pool waits for another), and the
// desktop services are the Win32 layer's. Until the WebView2 shell exists, the one window is the
// console page (console_page.h).
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "shell_interface/labelled_windows.h"
#include "shell_interface/shell_context.h"
#include "win32/single_instance.h"

namespace ostrelka::win32 {

class Win32Shell : public Shell {
  public:
    // Must be made on the thread that then runs `run_message_loop`.
    explicit Win32Shell(LaunchCommandLine launch);

    // Kept until the loop ends or the process ends for an update, then released on this thread.
    void keep_instance_guard(std::unique_ptr<InstanceGuard> guard);
    void add_window(WindowHandle window);
    // Hands a later launch to the handler, on the loop's thread.
    void receive_later_launch(const LaunchCommandLine& launch);

    // Runs until `quit` is called; the instance guard is released before it returns.
    void run_message_loop();
    // Ends the message loop; callable from any thread.
    void quit();
    // Runs `task` on the loop's thread; callable from any thread.
    void post(std::function<void()> task);

    SharedState& state() override { return state_; }
    WindowHandle find_window(const std::string& label) override;
    std::vector<WindowHandle> windows() override;
    Expected<WindowHandle> create_window(WindowSpec spec) override;
    void run_async(WorkerPool pool, std::function<void()> task) override;
    void run_later(std::chrono::milliseconds delay, std::function<void()> task) override;
    LaunchCommandLine launch_command_line() override { return launch_; }
    void set_later_launch_handler(LaterLaunchHandler handler) override;
    Status hand_to_default_handler(const std::string& serialized_address) override;
    void notify(const std::string& title, const std::string& text,
                NoticeActivation on_activated) override;
    std::optional<std::uint32_t> idle_milliseconds() override;
    std::optional<std::string> downloads_folder() override;
    void end_process_for_update() override;

  private:
    SharedState state_;
    const LaunchCommandLine launch_;
    const DWORD loop_thread_;
    std::unique_ptr<InstanceGuard> guard_;  // touched on the loop's thread only
    LaterLaunchHandler later_launch_handler_;
    LabelledWindows<ShellWindow> windows_;
};

}  // namespace ostrelka::win32
