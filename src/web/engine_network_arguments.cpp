#include "web/engine_network_arguments.h"

namespace ostrelka::web {
namespace {

bool names_a_server(const GnomeProxySettings::Server& server) {
    return !server.host.empty() && server.port > 0 && server.port <= 65535;
}

std::string host_and_port(const GnomeProxySettings::Server& server) {
    // An IPv6 address needs its brackets before the port.
    const bool bare_ipv6 = server.host.find(':') != std::string::npos && server.host[0] != '[';
    const std::string host = bare_ipv6 ? "[" + server.host + "]" : server.host;
    return host + ":" + std::to_string(server.port);
}

// One engine switch is one word of a command line split at spaces: a value with white space in it
// would split, so such an entry is left out.
bool is_one_word(std::string_view text) {
    return !text.empty() && text.find_first_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

std::vector<std::string> engine_proxy_arguments(const GnomeProxySettings& settings) {
    using Mode = GnomeProxySettings::Mode;
    switch (settings.mode) {
        case Mode::none:
            return {"--no-proxy-server"};
        case Mode::automatic:
            if (settings.autoconfig_url.empty()) return {"--proxy-auto-detect"};
            if (!is_one_word(settings.autoconfig_url)) return {"--no-proxy-server"};
            return {"--proxy-pac-url=" + settings.autoconfig_url};
        case Mode::manual:
            break;
    }
    std::string rules;
    const auto add_rule = [&rules](std::string_view scheme,
                                   const GnomeProxySettings::Server& server,
                                   std::string_view proxy_scheme) {
        if (!names_a_server(server) || !is_one_word(server.host)) return;
        if (!rules.empty()) rules += ';';
        rules += std::string(scheme) + "=" + std::string(proxy_scheme) + host_and_port(server);
    };
    add_rule("http", settings.http, "");
    add_rule("https", settings.https, "");
    // GNOME's SOCKS host serves every scheme that has no proxy of its own.
    if (names_a_server(settings.socks) && is_one_word(settings.socks.host)) {
        if (!rules.empty()) rules += ';';
        rules += "socks=socks5://" + host_and_port(settings.socks);
    }
    if (rules.empty()) return {"--no-proxy-server"};
    std::vector<std::string> arguments{"--proxy-server=" + rules};
    std::string bypass;
    for (const auto& host : settings.ignore_hosts) {
        if (!is_one_word(host) || host.find(',') != std::string::npos) continue;
        if (!bypass.empty()) bypass += ',';
        bypass += host;
    }
    if (!bypass.empty()) arguments.push_back("--proxy-bypass-list=" + bypass);
    return arguments;
}

std::vector<std::string> engine_sign_in_arguments(std::string_view panel_host) {
    // Negotiate answers only the panel host, and the ticket is never handed on (no delegation
    // list). Qt 6.4's engine reads the older name of the switch, later engines the newer.
    const std::string host(panel_host);
    return {"--auth-server-whitelist=" + host, "--auth-server-allowlist=" + host};
}

}  // namespace ostrelka::web
