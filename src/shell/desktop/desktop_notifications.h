// Desktop notifications through the freedesktop notification service on the session bus.
#pragma once

#include <string>

namespace ostrelka::shell {

// Raises one notification, silent and with the server's default expiry, under the application's
// identity. Callable from any thread; nothing is reported back and a missing server is silent.
void send_desktop_notification(const std::string& title, const std::string& text);

// The same, and activating it (its default action) shows the file at `path` in its folder. A
// server without actions shows the plain notification.
void send_file_notification(const std::string& title, const std::string& text,
                            const std::string& path);

}  // namespace ostrelka::shell
