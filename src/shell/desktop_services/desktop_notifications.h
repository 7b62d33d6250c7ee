// Desktop notifications through the freedesktop notification service on the session bus.
#pragma once

#include <string>

#include "shell_interface/shell_context.h"

namespace ostrelka::shell {

// Raises one notification, silent and with the server's default expiry, under the application's
// identity. Where the server takes actions, activating it (its default action, a click) calls
// `on_activated` on the event loop with the server's activation token for that click. Callable
// from any thread; nothing is reported back and a missing server is silent.
void send_desktop_notification(const std::string& title, const std::string& text,
                               NoticeActivation on_activated);

// The same, and activating it shows the file at `path` in its folder.
void send_file_notification(const std::string& title, const std::string& text,
                            const std::string& path);

}  // namespace ostrelka::shell
