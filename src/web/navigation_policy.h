// What a window's web content may do: which top-level navigations proceed, and where a requested
// new window opens.
#pragma once

#include "shell_interface/shell_context.h"
#include "url/url.h"

namespace ostrelka::web {

// Cancels only the way to Google's sign-in host, opening the panel's profile page in the system
// browser instead; everything else proceeds.
NavigationDecision decide_navigation(const ShellContext& shell, const url::Url& target);

// A panel page opens in a new Ostrelka window (made on the asynchronous runtime, never inside the
// web view's callback); anything else goes to the desktop's default handler, if anywhere. The web
// view itself never opens a window.
void handle_new_window_request(const ShellContext& shell, const url::Url& requested);

}  // namespace ostrelka::web
