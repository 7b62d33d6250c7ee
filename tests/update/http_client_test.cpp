#include "update/http_client.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "https_test_server.h"

namespace ostrelka::update {
namespace {

using namespace std::chrono_literals;
using testing::HttpsTestServer;

class HttpClientLimits : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { server_ = new HttpsTestServer(); }
    static void TearDownTestSuite() { delete server_; }

    static HttpResult get(const std::string& address, std::chrono::milliseconds connect_limit = 10s,
                          std::chrono::milliseconds stall_limit = 1s,
                          const HttpBody& body = {1 << 20}) {
        HttpOptions options{"limits-test", server_->ca_file(), std::nullopt};
        options.connect_limit = connect_limit;
        options.stall_limit = stall_limit;
        return http_get(address, "*/*", options, body);
    }

    static HttpsTestServer* server_;
};
HttpsTestServer* HttpClientLimits::server_ = nullptr;

TEST_F(HttpClientLimits, AnAnswerThatStopsArrivingFails) {
    server_->serve(
        {{"/stall",
          {{"status", 200}, {"body", std::string(100, 'x')}, {"pause_after", 10}, {"pause", 5}}}});
    const auto result = get(server_->url("/stall"));
    ASSERT_FALSE(result.response);
    EXPECT_EQ(result.failure.description, "no data received for 1000 ms");
    EXPECT_EQ(result.failure.status, 200);
}

TEST_F(HttpClientLimits, AnAnswerThatKeepsArrivingIsNeverCut) {
    // Slower in all than the stall limit, but never silent for that long.
    server_->serve({{"/slow", {{"status", 200}, {"body", "abcdef"}, {"trickle", 0.4}}}});
    const auto result = get(server_->url("/slow"));
    ASSERT_TRUE(result.response) << result.failure.description;
    EXPECT_EQ(result.response->body, "abcdef");
}

// The kernel completes the TCP handshake into the backlog, but nobody ever speaks TLS.
TEST_F(HttpClientLimits, AServerThatNeverAnswersTheHandshakeFailsAtTheConnectLimit) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);

    const auto result =
        get("https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/", 1s, 10s);
    ::close(listener);
    ASSERT_FALSE(result.response);
    EXPECT_TRUE(result.failure.description.starts_with("Timeout was reached"))
        << result.failure.description;
}

TEST_F(HttpClientLimits, ABodyBeyondItsLimitFailsAndAWriterTakesItInPieces) {
    const std::string body(1000, 'x');
    const struct {
        const char* what;
        bool announced;
        std::uint64_t limit;
        std::string outcome;
    } cases[] = {
        {"announced, within", true, 1000, "1000 bytes written"},
        {"announced, beyond", true, 999, "the answer is larger than 999 bytes"},
        {"unannounced, within", false, 1000, "1000 bytes written"},
        {"unannounced, beyond", false, 999, "the answer is larger than 999 bytes"},
    };
    for (const auto& c : cases) {
        server_->serve({{"/b", {{"status", 200}, {"body", body}, {"no_length", !c.announced}}}});
        std::string written;
        const auto result =
            get(server_->url("/b"), 10s, 10s, {c.limit, [&](std::span<const std::uint8_t> piece) {
                                                   written.append(piece.begin(), piece.end());
                                                   return Status{};
                                               }});
        const auto outcome = result.response ? std::to_string(written.size()) + " bytes written"
                                             : result.failure.description;
        EXPECT_EQ(outcome, c.outcome) << c.what;
        if (result.response) {
            EXPECT_EQ(written, body) << c.what;
            EXPECT_TRUE(result.response->body.empty()) << c.what << ": the writer took it";
        }
        EXPECT_LE(written.size(), c.limit) << c.what;
    }

    // A writer's failure ends the transfer with its own description.
    const auto result = get(server_->url("/b"), 10s, 10s,
                            {1000, [](auto) { return Status{Error{"the disk is full"}}; }});
    ASSERT_FALSE(result.response);
    EXPECT_EQ(result.failure.description, "the disk is full");
}

}  // namespace
}  // namespace ostrelka::update
