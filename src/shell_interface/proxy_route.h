// The proxy the desktop names for one address, so that the updater's requests take the same way
// as the web engine's.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "common/expected.h"

namespace ostrelka {

struct ProxyRoute {
    // As libcurl spells a proxy: "http://host:port", "socks5h://host:port"; empty: straight to
    // the server.
    std::string proxy;
    // The sign-in the user gave this proxy during this run (the page asked for it); empty when
    // nobody has asked.
    std::string user;
    std::string password;
};

// The route for an address; no route: libcurl reads the proxy environment variables itself (where
// nothing can tell the desktop's choice); an error: the desktop's choice is unknown this time, and
// the request fails rather than take another way.
using ProxyFinder = std::function<Expected<std::optional<ProxyRoute>>(const std::string& address)>;

}  // namespace ostrelka
