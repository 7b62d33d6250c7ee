#include <gtest/gtest.h>

#include "web/engine_network_arguments.h"

namespace ostrelka::web {
namespace {

using Arguments = std::vector<std::string>;
using Mode = GnomeProxySettings::Mode;

GnomeProxySettings manual(GnomeProxySettings::Server http, GnomeProxySettings::Server https = {},
                          GnomeProxySettings::Server socks = {},
                          std::vector<std::string> ignore = {}) {
    GnomeProxySettings settings;
    settings.mode = Mode::manual;
    settings.http = std::move(http);
    settings.https = std::move(https);
    settings.socks = std::move(socks);
    settings.ignore_hosts = std::move(ignore);
    return settings;
}

GnomeProxySettings automatic(std::string url) {
    GnomeProxySettings settings;
    settings.mode = Mode::automatic;
    settings.autoconfig_url = std::move(url);
    return settings;
}

TEST(EngineProxyArguments, FollowGnomesSettings) {
    struct Case {
        const char* name;
        GnomeProxySettings settings;
        Arguments expected;
    };
    const Case cases[] = {
        {"none", {}, {"--no-proxy-server"}},
        // GNOME keeps the servers of a manual setup while the mode is "none".
        {"none keeps servers",
         [] {
             auto s = manual({"proxy", 3128});
             s.mode = Mode::none;
             return s;
         }(),
         {"--no-proxy-server"}},
        {"pac",
         automatic("http://127.0.0.1:8081/proxy.pac"),
         {"--proxy-pac-url=http://127.0.0.1:8081/proxy.pac"}},
        {"wpad", automatic(""), {"--proxy-auto-detect"}},
        {"pac address that would split", automatic("http://x/a b.pac"), {"--no-proxy-server"}},
        {"http and https",
         manual({"proxy.ofis", 3128}, {"tls.ofis", 8443}, {}, {"localhost", "127.0.0.0/8"}),
         {"--proxy-server=http=proxy.ofis:3128;https=tls.ofis:8443",
          "--proxy-bypass-list=localhost,127.0.0.0/8"}},
        {"socks for the rest",
         manual({}, {}, {"socks.ofis", 1080}),
         {"--proxy-server=socks=socks5://socks.ofis:1080"}},
        {"ipv6 proxy", manual({"fd00::1", 3128}), {"--proxy-server=http=[fd00::1]:3128"}},
        {"no usable server", manual({"proxy", 0}, {"", 8080}), {"--no-proxy-server"}},
        {"port out of range", manual({"proxy", 70000}), {"--no-proxy-server"}},
        {"hostile bypass entries left out",
         manual({"proxy", 3128}, {}, {}, {"a b", "x,y", "", "*.ofis"}),
         {"--proxy-server=http=proxy:3128", "--proxy-bypass-list=*.ofis"}},
        {"host that would split", manual({"pro xy", 3128}), {"--no-proxy-server"}},
    };
    for (const auto& c : cases) EXPECT_EQ(engine_proxy_arguments(c.settings), c.expected) << c.name;
}

TEST(EngineSignInArguments, NegotiateForThePanelHostAloneWithoutDelegation) {
    const auto arguments = engine_sign_in_arguments("panel.ofis.example");
    EXPECT_EQ(arguments, (Arguments{"--auth-server-whitelist=panel.ofis.example",
                                    "--auth-server-allowlist=panel.ofis.example"}));
    for (const auto& argument : arguments) EXPECT_EQ(argument.find("delegate"), std::string::npos);
}

}  // namespace
}  // namespace ostrelka::web
