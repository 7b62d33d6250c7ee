// In-memory stand-in for the Qt shell: records what the core asks of windows and desktop services.
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell_interface/shell_context.h"

namespace ostrelka::testing {

class FakeWindow : public ShellWindow {
  public:
    FakeWindow(std::string label, std::string address)
        : label_(std::move(label)), url(std::move(address)) {}

    const std::string& label() const override { return label_; }
    Expected<bool> is_focused() const override {
        if (focus_unknown) return Error{"focus unknown"};
        return focused;
    }
    Expected<std::string> current_url() const override {
        if (closed || url_unreadable) return Error{"url unreadable"};
        return url;
    }
    Status navigate(const url::Url& address) override {
        return record("navigate " + address.href());
    }
    Status evaluate_script(const std::string& script) override {
        scripts.push_back(script);
        return record("eval");
    }
    Status show() override { return record("show"); }
    Status unminimize() override { return record("unminimize"); }
    Status set_focus() override { return record("focus"); }
    Status set_focus_with_activation(const ActivationToken& activation) override {
        return record("focus with " + activation.startup_id + " " + activation.wayland_token);
    }
    Status set_zoom(double factor) override {
        zoom = factor;
        return record("zoom");
    }
    Status set_badge(std::uint32_t count) override {
        badge = count;
        return record("badge " + std::to_string(count));
    }

    Status record(std::string what) {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(what));
        if (closed || fail_all) return Error{"window closed"};
        return {};
    }

    std::string label_;
    std::string url;
    bool focused = false;
    bool focus_unknown = false;
    bool url_unreadable = false;
    bool closed = false;
    bool fail_all = false;
    double zoom = 1.0;
    std::uint32_t badge = 0;
    std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<std::string> scripts;
};

class FakeShell;

// Handlers recorded by a fake hold the fake itself (as the real shell's windows hold the shell
// until they close), so every live fake lets go of them after each test.
class FakeShellRegistry {
  public:
    static FakeShellRegistry& instance() {
        static FakeShellRegistry registry;
        return registry;
    }
    void add(FakeShell* shell) {
        std::lock_guard lock(mutex_);
        live_.push_back(shell);
    }
    void remove(FakeShell* shell) {
        std::lock_guard lock(mutex_);
        std::erase(live_, shell);
    }
    inline void release_all();

  private:
    std::mutex mutex_;
    std::vector<FakeShell*> live_;
};

class FakeShell : public Shell {
  public:
    FakeShell() { FakeShellRegistry::instance().add(this); }
    ~FakeShell() override { FakeShellRegistry::instance().remove(this); }

    // Drops everything that may hold this shell: recorded windows' handlers, tasks and handlers.
    // Releasing the last handler may destroy this shell, so they die after the lock is gone.
    void release_handlers() {
        std::vector<WindowSpec> released_specs;
        std::deque<std::function<void()>> released_tasks;
        std::vector<DelayedTask> released_delayed_tasks;
        LaterLaunchHandler released_later_launch_handler;
        MenuHandler released_menu_handler;
        std::lock_guard lock(mutex);
        released_specs.swap(specs);
        released_tasks.swap(tasks);
        released_delayed_tasks.swap(delayed_tasks);
        released_later_launch_handler.swap(later_launch_handler);
        released_menu_handler.swap(menu_handler);
    }

    SharedState& state() override { return state_; }

    WindowHandle find_window(const std::string& label) override {
        std::lock_guard lock(mutex);
        auto it = windows_.find(label);
        return it == windows_.end() ? nullptr : it->second;
    }
    std::vector<WindowHandle> windows() override {
        std::lock_guard lock(mutex);
        std::vector<WindowHandle> all;
        for (auto& [label, window] : windows_) all.push_back(window);
        return all;
    }
    Expected<WindowHandle> create_window(WindowSpec spec) override {
        std::lock_guard lock(mutex);
        if (fail_window_creation) return Error{"window creation failed"};
        std::string address;
        if (auto* u = std::get_if<url::Url>(&spec.content)) address = u->href();
        auto window = std::make_shared<FakeWindow>(spec.label, address);
        windows_[spec.label] = window;
        specs.push_back(std::move(spec));
        return WindowHandle(window);
    }
    std::shared_ptr<FakeWindow> add_window(const std::string& label, const std::string& url) {
        std::lock_guard lock(mutex);
        auto window = std::make_shared<FakeWindow>(label, url);
        windows_[label] = window;
        return window;
    }
    std::shared_ptr<FakeWindow> fake_window(const std::string& label) {
        return std::dynamic_pointer_cast<FakeWindow>(find_window(label));
    }
    void remove_window(const std::string& label) {
        std::lock_guard lock(mutex);
        windows_.erase(label);
    }

    // Async tasks run when the test says so, on the test's thread.
    void run_async(WorkerPool pool, std::function<void()> task) override {
        std::lock_guard lock(mutex);
        task_pools.push_back(pool);
        tasks.push_back(std::move(task));
    }
    void run_pending_tasks() {
        for (;;) {
            std::function<void()> task;
            {
                std::lock_guard lock(mutex);
                if (tasks.empty()) return;
                task = std::move(tasks.front());
                tasks.pop_front();
            }
            task();
        }
    }

    // Delayed tasks wait until the test runs them, in the order they were asked for.
    void run_later(std::chrono::milliseconds delay, std::function<void()> task) override {
        std::lock_guard lock(mutex);
        delayed_tasks.push_back({delay, std::move(task)});
    }
    void run_delayed_tasks() {
        std::vector<DelayedTask> due;
        {
            std::lock_guard lock(mutex);
            due.swap(delayed_tasks);
        }
        for (auto& task : due) task.task();
    }

    LaunchCommandLine launch_command_line() override { return launch; }
    void set_later_launch_handler(LaterLaunchHandler handler) override {
        std::lock_guard lock(mutex);
        later_launch_handler = std::move(handler);
    }

    Status hand_to_default_handler(const std::string& serialized_address) override {
        std::lock_guard lock(mutex);
        opened.push_back(serialized_address);
        return {};
    }
    void notify(const std::string& title, const std::string& text,
                NoticeActivation on_activated) override {
        std::lock_guard lock(mutex);
        notifications.push_back({title, text});
        notice_activations.push_back(std::move(on_activated));
    }
    void notify_about_file(const std::string& title, const std::string& text,
                           const std::string& path) override {
        std::lock_guard lock(mutex);
        notifications.push_back({title, text});
        notified_files.push_back(path);
    }
    std::optional<std::uint32_t> idle_milliseconds() override { return idle_ms; }
    std::optional<std::string> downloads_folder() override { return downloads; }
    void end_process_for_update() override { ended_for_update = true; }
    Status set_application_menu(const menu::MenuBar& bar) override {
        if (fail_menu) return Error{"menu failed"};
        installed_menu = bar;
        return {};
    }
    void set_menu_handler(MenuHandler handler) override { menu_handler = std::move(handler); }

    std::mutex mutex;
    bool fail_window_creation = false;
    std::vector<WindowSpec> specs;
    std::deque<std::function<void()>> tasks;
    std::vector<WorkerPool> task_pools;  // the pool each task was given to, in order
    struct DelayedTask {
        std::chrono::milliseconds delay;
        std::function<void()> task;
    };
    std::vector<DelayedTask> delayed_tasks;
    LaunchCommandLine launch;
    LaterLaunchHandler later_launch_handler;
    std::vector<std::string> opened;
    std::vector<std::pair<std::string, std::string>> notifications;
    std::vector<std::string> notified_files;           // of notifications that show a file
    std::vector<NoticeActivation> notice_activations;  // of notify's notices, empty for none
    std::optional<std::uint32_t> idle_ms;
    std::optional<std::string> downloads;
    std::atomic<bool> ended_for_update{false};
    bool fail_menu = false;
    std::optional<menu::MenuBar> installed_menu;
    MenuHandler menu_handler;

  private:
    SharedState state_;
    std::map<std::string, WindowHandle> windows_;
};

void FakeShellRegistry::release_all() {
    std::vector<FakeShell*> live;
    {
        std::lock_guard lock(mutex_);
        live = live_;
    }
    for (auto* shell : live) shell->release_handlers();
}

}  // namespace ostrelka::testing

#ifdef OSTRELKA_UNIT_TEST
#include <gtest/gtest.h>

namespace ostrelka::testing {

class ReleaseFakeShellsAfterEachTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        FakeShellRegistry::instance().release_all();
    }
};

inline const bool kFakeShellsReleasedAfterEachTest = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ReleaseFakeShellsAfterEachTest);
    return true;
}();

}  // namespace ostrelka::testing
#endif
