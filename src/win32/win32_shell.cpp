#include "win32/win32_shell.h"

#include <thread>
#include <utility>

#include "win32/idle_time.h"
#include "win32/known_folders.h"
#include "win32/shell_execute.h"

namespace ostrelka::win32 {
namespace {

// A thread message whose lParam is a task the loop runs and frees.
constexpr UINT kRunTaskMessage = WM_APP + 1;

}  // namespace

Win32Shell::Win32Shell(LaunchCommandLine launch)
    : launch_(std::move(launch)), loop_thread_(GetCurrentThreadId()) {
    // Gives this thread its message queue now, so that no early post is lost.
    MSG message;
    PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
}

void Win32Shell::keep_instance_guard(std::unique_ptr<InstanceGuard> guard) {
    guard_ = std::move(guard);
}

void Win32Shell::add_window(WindowHandle window) {
    const auto label = window->label();
    windows_.put(label, std::move(window));
}

void Win32Shell::receive_later_launch(const LaunchCommandLine& launch) {
    if (later_launch_handler_) later_launch_handler_(launch);
}

void Win32Shell::run_message_loop() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.hwnd == nullptr && message.message == kRunTaskMessage) {
            std::unique_ptr<std::function<void()>> task(
                reinterpret_cast<std::function<void()>*>(message.lParam));
            (*task)();
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    guard_.reset();
}

void Win32Shell::quit() {
    PostThreadMessageW(loop_thread_, WM_QUIT, 0, 0);
}

void Win32Shell::post(std::function<void()> task) {
    auto owned = std::make_unique<std::function<void()>>(std::move(task));
    if (PostThreadMessageW(loop_thread_, kRunTaskMessage, 0,
                           reinterpret_cast<LPARAM>(owned.get()))) {
        owned.release();  // the loop frees it
    }
}

WindowHandle Win32Shell::find_window(const std::string& label) {
    return windows_.find(label);
}

std::vector<WindowHandle> Win32Shell::windows() {
    return windows_.all();
}

Expected<WindowHandle> Win32Shell::create_window(WindowSpec spec) {
    return Error{"no window for " + spec.label + ": the WebView2 shell is not built"};
}

void Win32Shell::run_async(WorkerPool, std::function<void()> task) {
    std::thread(std::move(task)).detach();
}

void Win32Shell::run_later(std::chrono::milliseconds delay, std::function<void()> task) {
    std::thread([this, delay, task = std::move(task)]() mutable {
        std::this_thread::sleep_for(delay);
        post(std::move(task));
    }).detach();
}

void Win32Shell::set_later_launch_handler(LaterLaunchHandler handler) {
    later_launch_handler_ = std::move(handler);
}

Status Win32Shell::hand_to_default_handler(const std::string& serialized_address) {
    if (!open_with_default_handler(serialized_address)) {
        return Error{"the system has no handler for " + serialized_address};
    }
    return {};
}

void Win32Shell::notify(const std::string&, const std::string&, NoticeActivation) {
    // The toast notifier belongs to the WebView2 shell (src/win32/README.md).
}

std::optional<std::uint32_t> Win32Shell::idle_milliseconds() {
    return idle_seconds() * 1000u;
}

std::optional<std::string> Win32Shell::downloads_folder() {
    auto folder = win32::downloads_folder();
    if (!folder) return std::nullopt;
    return *folder;
}

void Win32Shell::end_process_for_update() {
    // The guard's mutex and window belong to the loop's thread, which releases them and ends the
    // process; the calling worker waits for that.
    post([this] {
        guard_.reset();
        ExitProcess(0);
    });
    for (;;) Sleep(INFINITE);
}

}  // namespace ostrelka::win32
