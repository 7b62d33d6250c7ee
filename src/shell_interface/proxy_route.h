// The proxy the desktop names for one address, so that the updater's requests take the same way
// as the web engine's.
#pragma once

#include <string>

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

}  // namespace ostrelka
