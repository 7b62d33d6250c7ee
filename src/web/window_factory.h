// The one place where windows are made: the fixed look of every window and the policies attached
// to its web view.
#pragma once

#include <string>

#include "common/expected.h"
#include "shell_interface/shell_context.h"
#include "url/url.h"

namespace ostrelka::web {

// The main window's label; extra windows are "p-1", "p-2", …
inline constexpr char kMainWindowLabel[] = "main";

inline constexpr int kWindowWidth = 1360;
inline constexpr int kWindowHeight = 860;
inline constexpr int kWindowMinWidth = 960;
inline constexpr int kWindowMinHeight = 640;

// Builds and shows a window labelled `label` on `content`, with the navigation and new-window
// policies and the download handler attached. Gives back the shell's error when creation fails.
Expected<WindowHandle> build_window(const ShellContext& shell, const std::string& label,
                                    WindowContent content);

// Opens `address` in a new window labelled "p-N". The number is used up even when the window
// fails to open. The caller decides whether the address may be opened.
Expected<WindowHandle> open_panel_window(const ShellContext& shell, const url::Url& address);

}  // namespace ostrelka::web
