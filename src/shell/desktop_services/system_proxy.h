// The proxy the desktop names for an address, as the system's proxy library (libproxy) answers it:
// the desktop's settings, the PAC file they name, or the environment variables; with the sign-in
// the user gave that proxy during this run.
#pragma once

#include <optional>
#include <string>

#include "shell_interface/proxy_route.h"

class QString;

namespace ostrelka::shell {

// Callable from any thread. No route where the library's program (libproxy-tools) is missing; an
// error where it gives no usable answer in time.
Expected<std::optional<ProxyRoute>> system_proxy_for(const std::string& address);

// What the user typed when a page's proxy asked; the updater signs in with it for the rest of
// the run. Kept in memory only.
void remember_proxy_sign_in(const QString& proxy_host, const QString& user,
                            const QString& password);

}  // namespace ostrelka::shell
