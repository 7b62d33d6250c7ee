// The main window's stand-in until the WebView2 shell exists: a page on the process's console.
// What the program asks of its page is written to standard output, one JSON object a line
// ({"betik": script} for a script it runs, {"odak": true} when it is brought forward), and bridge
// calls are read from standard input, one a line: the command's name, then after a space its JSON
// arguments if it takes any. They go through the bridge's dispatcher as the start page's calls,
// and each answer is a line {"komut": name, "ok": true, "value": …} or {"komut": name, "ok":
// false, "error": reason}. The end of the input closes the page, which ends the program as closing
// the last window does.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "bridge/dispatcher.h"
#include "shell_interface/shell_context.h"

namespace ostrelka::win32 {

class Win32Shell;

class ConsolePage : public ShellWindow {
  public:
    explicit ConsolePage(std::string label) : label_(std::move(label)) {}

    const std::string& label() const override { return label_; }
    Expected<bool> is_focused() const override { return true; }
    Expected<std::string> current_url() const override;
    Status navigate(const url::Url& address) override;
    Status evaluate_script(const std::string& script) override;
    Status show() override { return {}; }
    Status unminimize() override { return {}; }
    Status set_focus() override;
    Status set_focus_with_activation(const ActivationToken& activation) override;
    Status set_zoom(double) override { return {}; }
    Status set_badge(std::uint32_t) override { return {}; }

    // Writes one line of output; callable from any thread.
    static void write_line(const std::string& json_line);

  private:
    std::string label_;
};

// Reads bridge calls from standard input on a thread of its own and hands each to `dispatcher` on
// the message loop; when the input ends, ends the loop.
void serve_console_bridge(const std::shared_ptr<Win32Shell>& shell,
                          bridge::BridgeDispatcher dispatcher);

}  // namespace ostrelka::win32
