// The web engine's network switches: the desktop's proxy where the engine cannot read it itself,
// and integrated sign-in (Kerberos through Negotiate) for the panel host alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ostrelka::web {

// GNOME's proxy settings (org.gnome.system.proxy and its children). The engine reads the proxy
// environment variables and KDE's settings by itself, GNOME's not.
struct GnomeProxySettings {
    enum class Mode { none, manual, automatic };
    struct Server {
        std::string host;
        std::int32_t port = 0;
    };
    Mode mode = Mode::none;
    std::string autoconfig_url;  // automatic: the PAC file; empty: WPAD
    Server http, https, socks;
    std::vector<std::string> ignore_hosts;
};

// The switches for the engine's command line, each one word.
std::vector<std::string> engine_proxy_arguments(const GnomeProxySettings& settings);
std::vector<std::string> engine_sign_in_arguments(std::string_view panel_host);

}  // namespace ostrelka::web
