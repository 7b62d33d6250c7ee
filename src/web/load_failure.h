// Which failed loads of a panel page get the program's own view instead of the engine's error
// page, and what that view says. Codes are the engine's network error numbers (negative) or, for
// an answer the server gave, its HTTP status.
#pragma once

#include <optional>
#include <string_view>

namespace ostrelka::web {

enum class PanelLoadFailure {
    offline,     // no network at all
    connection,  // refused, reset or dropped
    name,        // the host name could not be resolved
    timeout,
    tls,     // the secure connection failed, or the certificate is not trusted
    server,  // 502, 503 or 504: the panel's servers are down or in maintenance
};

struct LoadError {
    enum class Kind { network, certificate, http_status, other };
    Kind kind = Kind::other;
    int code = 0;
};

// Nothing for a failure that is not the panel's being unreachable (a cancelled load, a 404, …).
std::optional<PanelLoadFailure> classify_load_failure(const LoadError& error);

// The failure's name in the view's address, which picks the view's text.
std::string_view failure_name(PanelLoadFailure failure);

}  // namespace ostrelka::web
