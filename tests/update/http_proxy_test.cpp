// The updater's requests through the proxy the desktop chose, against Debian's tinyproxy.
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "https_test_server.h"
#include "update/http_client.h"

namespace ostrelka::update {
namespace {

using testing::HttpsTestServer;

constexpr char kTinyProxy[] = "/usr/bin/tinyproxy";
constexpr char kUser[] = "ofis";
constexpr char kPassword[] = "vekil-parolasi";

int free_port() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

bool accepts_connections(int port) {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool connected =
        ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(probe);
    return connected;
}

// tinyproxy on loopback, wanting Basic authentication, for the life of the test suite.
class ProxiedRequests : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (::access(kTinyProxy, X_OK) != 0) return;
        server_ = new HttpsTestServer();
        folder_ = server_->folder() / "proxy";
        std::filesystem::create_directories(folder_);
        port_ = free_port();
        std::ofstream(folder_ / "tinyproxy.conf")
            << "Port " << port_ << "\nListen 127.0.0.1\nAllow 127.0.0.1\nLogLevel Connect\n"
            << "LogFile \"" << (folder_ / "tinyproxy.log").string() << "\"\nBasicAuth " << kUser
            << " " << kPassword << "\n";
        std::string program = kTinyProxy, foreground = "-d", config_flag = "-c";
        std::string config = (folder_ / "tinyproxy.conf").string();
        char* arguments[] = {program.data(), foreground.data(), config_flag.data(), config.data(),
                             nullptr};
        if (posix_spawn(&proxy_pid_, kTinyProxy, nullptr, nullptr, arguments, environ) != 0) return;
        for (int i = 0; i < 500 && !accepts_connections(port_); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    static void TearDownTestSuite() {
        if (proxy_pid_ != 0) {
            ::kill(proxy_pid_, SIGTERM);
            ::waitpid(proxy_pid_, nullptr, 0);
        }
        delete server_;
    }
    void SetUp() override {
        // scripts/setup installs it: a machine without it fails here rather than passing unseen.
        ASSERT_NE(server_, nullptr) << "tinyproxy is missing; Debian's tinyproxy brings it";
        server_->serve({{"/guncelleme.json", {{"status", 200}, {"body", "{}"}}}});
    }

    static HttpResult get_through(std::optional<ProxyRoute> route) { return get_with(route); }
    static HttpResult get_with(Expected<std::optional<ProxyRoute>> answer) {
        HttpOptions options{"proxy-test", server_->ca_file(), std::nullopt};
        options.find_proxy = [answer](const std::string&) { return answer; };
        return http_get(server_->url("/guncelleme.json"), "application/json", options,
                        HttpBody{1 << 20});
    }
    static std::string proxy_address() { return "http://127.0.0.1:" + std::to_string(port_); }
    static std::string proxy_log() {
        std::ifstream log(folder_ / "tinyproxy.log");
        std::stringstream text;
        text << log.rdbuf();
        return text.str();
    }
    static std::string tunnel_to_server() {
        const auto url = server_->url("");
        return "CONNECT " + url.substr(std::string("https://").size());
    }

    static HttpsTestServer* server_;
    static std::filesystem::path folder_;
    static int port_;
    static pid_t proxy_pid_;
};
HttpsTestServer* ProxiedRequests::server_ = nullptr;
std::filesystem::path ProxiedRequests::folder_;
int ProxiedRequests::port_ = 0;
pid_t ProxiedRequests::proxy_pid_ = 0;

TEST_F(ProxiedRequests, TheSignInGivenThisRunOpensTheTunnel) {
    const auto result = get_through(ProxyRoute{proxy_address(), kUser, kPassword});
    ASSERT_TRUE(result.response) << result.failure.description;
    EXPECT_EQ(result.response->body, "{}");
    EXPECT_NE(proxy_log().find(tunnel_to_server()), std::string::npos) << proxy_log();
}

TEST_F(ProxiedRequests, ARefusedSignInFailsAtOnceWithTheProxysAnswer) {
    for (const auto& route :
         {ProxyRoute{proxy_address(), kUser, "yanlis"}, ProxyRoute{proxy_address(), "", ""}}) {
        const auto result = get_through(route);
        ASSERT_FALSE(result.response);
        // tinyproxy answers a wrong password with 401, a missing one with 407.
        EXPECT_NE(result.failure.description.find("CONNECT tunnel failed, response 40"),
                  std::string::npos)
            << result.failure.description;
    }
}

// The desktop's answer wins over the environment both ways.
TEST_F(ProxiedRequests, ADirectRouteIgnoresTheEnvironmentsProxy) {
    ::setenv("https_proxy", "http://127.0.0.1:9", 1);  // nobody listens on the discard port
    const auto direct = get_through(ProxyRoute{});
    const auto from_environment = get_through(std::nullopt);
    ::unsetenv("https_proxy");
    ASSERT_TRUE(direct.response) << direct.failure.description;
    EXPECT_FALSE(from_environment.response);
}

// Where the desktop's choice is unknown, the request takes no other way.
TEST_F(ProxiedRequests, AnUnknownRouteFailsWithoutARequest) {
    const auto result = get_with(Error{"the desktop's proxy could not be found out: hung"});
    ASSERT_FALSE(result.response);
    EXPECT_EQ(result.failure.description, "the desktop's proxy could not be found out: hung");
    EXPECT_FALSE(result.failure.status);
    EXPECT_FALSE(std::filesystem::exists(server_->folder() / "requests.jsonl"));
}

}  // namespace
}  // namespace ostrelka::update
