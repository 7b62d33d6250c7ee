// The narrow interface through which the core reaches the running application. The Qt shell
// implements it (src/shell); unit tests use the in-memory fake in tests/support.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/expected.h"
#include "shell_interface/activation_token.h"
#include "shell_interface/launch_command_line.h"
#include "shell_interface/menu_bar.h"
#include "shell_interface/proxy_route.h"
#include "shell_interface/shared_state.h"
#include "url/url.h"

namespace ostrelka {

enum class NavigationDecision { proceed, cancel };

// Where a navigation starts: a window's main frame or one of its frames, and whether the window's
// document is a panel page (as it was when its document was made, not as the address bar says).
struct NavigationSource {
    bool main_frame = true;
    bool panel_page = false;
};
// Asked before every navigation of every frame of a window.
using NavigationHandler =
    std::function<NavigationDecision(const url::Url& target, const NavigationSource& source)>;
// Who asks for a new window: a panel page's own main frame, or other content (another host's page
// or a frame inside a page), and whether the user's gesture (a click, a key) asked for it.
struct NewWindowSource {
    bool panel_main_frame = false;
    bool user_gesture = false;
};
// Asked when a page wants a new window. The web view itself never opens one.
using NewWindowHandler = std::function<void(const url::Url& requested, const NewWindowSource&)>;

// Called on the event loop with the identifier of each normal menu entry the user chooses.
using MenuHandler = std::function<void(const std::string& identifier)>;

// Called on the event loop when the user activates a notice (clicks it), with the notification
// server's token for that click, where it gave one.
using NoticeActivation = std::function<void(const ActivationToken&)>;

// Called on the event loop with each later launch that the single-instance guard handed over.
using LaterLaunchHandler = std::function<void(const LaunchCommandLine&)>;

// A download the web view is about to start: the handler may replace the destination path.
struct DownloadStart {
    std::optional<url::Url> source;
    std::string proposed_path;  // may be empty
    // The file name the page proposed, before the engine took any "/" in it as folders; may be
    // empty. Preferred to the proposed path's file-name part.
    std::string proposed_name;
};
struct DownloadFinish {
    std::optional<url::Url> source;
    std::optional<std::string> final_path;
    bool succeeded = false;
};
struct DownloadHandler {
    std::function<std::string(const DownloadStart&)> started;  // answers the destination path
    std::function<void(const DownloadFinish&)> finished;
};

// What the system's package manager (PackageKit on Debian) made of a package file.
struct PackageInstallAnswer {
    enum class Result { installed, failed, no_package_manager };
    Result result = Result::no_package_manager;
    std::string failure;  // the package manager's own description, when it failed
};

// What a window shows when it is made: the embedded start page by asset name, or an address.
struct LocalAsset {
    std::string name;  // "index.html"
};
using WindowContent = std::variant<LocalAsset, url::Url>;

struct WindowSpec {
    std::string label;
    std::string title;
    int inner_width = 0;  // logical pixels
    int inner_height = 0;
    int min_inner_width = 0;
    int min_inner_height = 0;
    bool centred = true;
    WindowContent content;
    NavigationHandler on_navigation;
    NewWindowHandler on_new_window;
    DownloadHandler on_download;
};

// One window and its web view. Operations may be called from any thread; the shell carries them
// to the event loop. Once the window has closed every operation fails.
class ShellWindow {
  public:
    virtual ~ShellWindow() = default;

    virtual const std::string& label() const = 0;
    virtual Expected<bool> is_focused() const = 0;
    virtual Expected<std::string> current_url() const = 0;  // serialized address of the page
    virtual Status navigate(const url::Url& address) = 0;
    virtual Status evaluate_script(const std::string& script) = 0;  // queued; result ignored
    virtual Status show() = 0;
    virtual Status unminimize() = 0;
    virtual Status set_focus() = 0;
    // set_focus for the user's act elsewhere (a launch the desktop started, a click on a notice):
    // the desktop's token lets the window manager give the focus although the user was working in
    // another program, and a launch's startup notification ends.
    virtual Status set_focus_with_activation(const ActivationToken& activation) = 0;
    virtual Status set_zoom(double factor) = 0;
    // This window's count: above 0 the fixed badge disc over its icon, and the largest count
    // among the windows on the application's dock entry; 0 clears both for this window.
    virtual Status set_badge(std::uint32_t count) = 0;
};

using WindowHandle = std::shared_ptr<ShellWindow>;

// A transfer the application's dock entry counts in its progress while this object lives.
// Callable from any thread.
class TransferProgress {
  public:
    virtual ~TransferProgress() = default;
    // Bytes so far, and the whole size when it is known.
    virtual void update(std::uint64_t received, std::optional<std::uint64_t> total) = 0;
};

// The running program as the core sees it. Callbacks hold it through ShellContext, as they hold a
// ShellWindow through WindowHandle: the interface and its shared handle, two names for one object.
class Shell {
  public:
    virtual ~Shell() = default;

    virtual SharedState& state() = 0;

    // Windows, found by label. create_window may be called from any thread.
    virtual WindowHandle find_window(const std::string& label) = 0;
    virtual std::vector<WindowHandle> windows() = 0;
    virtual Expected<WindowHandle> create_window(WindowSpec spec) = 0;

    // The asynchronous runtime: runs the task on a worker thread of the pool, off the event loop.
    // Update work may wait on the network for long, so it never takes a worker that opens windows.
    enum class WorkerPool { windows, updates };
    virtual void run_async(WorkerPool pool, std::function<void()> task) = 0;
    // Runs the task on the event loop once `delay` has passed. A task still waiting when the event
    // loop ends never runs.
    virtual void run_later(std::chrono::milliseconds delay, std::function<void()> task) = 0;

    // This launch's own command line.
    virtual LaunchCommandLine launch_command_line() = 0;
    // Later launches wait until a handler is set; each is answered once the handler has returned.
    virtual void set_later_launch_handler(LaterLaunchHandler handler) = 0;

    // Desktop services.
    virtual Status hand_to_default_handler(const std::string& serialized_address) = 0;  // opener
    // A notice; `on_activated` (may be empty) runs when the user activates it. A notice the
    // server or the user closes runs nothing.
    virtual void notify(const std::string& title, const std::string& text,
                        NoticeActivation on_activated) = 0;
    // Like notify; activating the notification (a click on it) shows the file in its folder.
    virtual void notify_about_file(const std::string& title, const std::string& text,
                                   const std::string& path) {
        (void)path;
        notify(title, text, {});
    }
    // A transfer shown on the dock until the answer is destroyed; nothing where no dock is told.
    virtual std::unique_ptr<TransferProgress> start_transfer() { return nullptr; }
    virtual std::optional<std::uint32_t> idle_milliseconds() = 0;  // nullopt: system cannot say
    virtual std::optional<std::string> downloads_folder() = 0;
    // The desktop's proxy for this address (its settings, a PAC file they name, or the proxy
    // environment variables), as a ProxyFinder answers. Callable from any thread.
    virtual Expected<std::optional<ProxyRoute>> proxy_for(const std::string& address) {
        (void)address;
        return std::optional<ProxyRoute>{};
    }

    // After an installer has taken over: the exit clean-up, without the orderly exit's window
    // placement save, then the end of the process with status 0. Does not return in the program.
    virtual void end_process_for_update() {}
    // Installs a package file with the system's package manager and waits for its end, however
    // long the user takes to authenticate. Called on a worker of the asynchronous runtime.
    virtual PackageInstallAnswer install_package(const std::string& package_path) {
        (void)package_path;
        return {};
    }
    // The update's restart: the windows close as the menu's Exit closes them, each page asked
    // first; once they have, the event loop ends in order, the program's own executable starts
    // again with this launch's arguments and this process ends with status 0. Answers false once a
    // user stays on a page: this version runs on until they quit. Answers true when the restart
    // goes ahead, when the process is already ending. Called on a worker, which it holds until
    // then.
    virtual bool restart_for_update() { return true; }

    // The application-wide menu: shown on every window, including windows made later. Fails when
    // the shell cannot bind an entry.
    virtual Status set_application_menu(const menu::MenuBar& /*bar*/) {
        return Error{"not available"};
    }
    virtual void set_menu_handler(MenuHandler /*handler*/) {}
};

// The handle every callback receives. Copies are cheap and may be kept for the whole run.
using ShellContext = std::shared_ptr<Shell>;

}  // namespace ostrelka
