// The core's handle to one window. Every operation is carried to the event loop; once the window
// has closed, every operation fails.
#pragma once

#include <QPointer>

#include <string>

#include "shell/common/gui_thread.h"
#include "shell/window/browser_window.h"
#include "shell_interface/shell_context.h"

namespace ostrelka::shell {

class QtShellWindow final : public ShellWindow {
  public:
    QtShellWindow(BrowserWindow* window, const GuiThread& gui);

    const std::string& label() const override { return label_; }
    Expected<bool> is_focused() const override;
    Expected<std::string> current_url() const override;
    Status navigate(const url::Url& address) override;
    Status evaluate_script(const std::string& script) override;
    Status show() override;
    Status unminimize() override;
    Status set_focus() override;
    Status set_focus_with_activation(const ActivationToken& activation) override;
    Status set_zoom(double factor) override;
    Status set_badge(std::uint32_t count) override;

    // Only on the event loop.
    BrowserWindow* window() const { return window_; }

  private:
    // Runs `work` on the open window, on the event loop.
    template <class Result, class Work>
    Result with_window(Work&& work) const;

    std::string label_;
    QPointer<BrowserWindow> window_;  // read only on the event loop
    const GuiThread& gui_;
};

}  // namespace ostrelka::shell
