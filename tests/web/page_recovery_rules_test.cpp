#include <gtest/gtest.h>

#include "web/load_failure.h"
#include "web/page_recovery_rules.h"

namespace ostrelka::web {
namespace {

using Kind = LoadError::Kind;
using namespace std::chrono_literals;

TEST(LoadFailure, OnlyAnUnreachablePanelGetsTheProgramsView) {
    struct Case {
        const char* name;
        LoadError error;
        std::optional<PanelLoadFailure> expected;
    };
    const Case cases[] = {
        {"refused", {Kind::network, -102}, PanelLoadFailure::connection},
        {"reset", {Kind::network, -101}, PanelLoadFailure::connection},
        {"empty answer", {Kind::network, -324}, PanelLoadFailure::connection},
        {"no such name", {Kind::network, -105}, PanelLoadFailure::name},
        {"timed out", {Kind::network, -7}, PanelLoadFailure::timeout},
        {"connect timed out", {Kind::network, -118}, PanelLoadFailure::timeout},
        {"no network", {Kind::network, -106}, PanelLoadFailure::offline},
        {"tls handshake", {Kind::network, -107}, PanelLoadFailure::tls},
        {"untrusted certificate", {Kind::network, -202}, PanelLoadFailure::tls},
        {"certificate domain", {Kind::certificate, -201}, PanelLoadFailure::tls},
        {"bad gateway", {Kind::http_status, 502}, PanelLoadFailure::server},
        {"unavailable", {Kind::http_status, 503}, PanelLoadFailure::server},
        {"gateway timeout", {Kind::http_status, 504}, PanelLoadFailure::server},
        {"not found is the panel's own page", {Kind::http_status, 404}, std::nullopt},
        {"server error is the panel's own page", {Kind::http_status, 500}, std::nullopt},
        {"cancelled by the user", {Kind::network, -3}, std::nullopt},
        {"blocked by the program", {Kind::network, -20}, std::nullopt},
        {"unknown", {Kind::other, -102}, std::nullopt},
        {"cache miss", {Kind::network, -400}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(classify_load_failure(c.error), c.expected) << c.name;
}

TEST(PanelRetry, PausesGrowToAMinute) {
    const std::chrono::seconds expected[] = {2s, 2s, 4s, 8s, 16s, 32s, 60s, 60s, 60s};
    for (unsigned failures = 0; failures < std::size(expected); ++failures) {
        EXPECT_EQ(panel_retry_pause(failures), expected[failures]) << failures;
    }
    EXPECT_EQ(panel_retry_pause(4'000'000'000U), 60s);
}

TEST(RendererEndLimit, TheThirdEndWithinAMinuteStopsReloading) {
    RendererEndLimit limit;
    const auto start = RendererEndLimit::Clock::time_point{} + 1h;
    EXPECT_TRUE(limit.may_reload_after_end(start));
    EXPECT_TRUE(limit.may_reload_after_end(start + 10s));
    EXPECT_FALSE(limit.may_reload_after_end(start + 20s));
    EXPECT_FALSE(limit.may_reload_after_end(start + 30s));  // still three within the minute

    limit.forget();  // the user reloads
    EXPECT_TRUE(limit.may_reload_after_end(start + 31s));
}

TEST(RendererEndLimit, EndsFarApartReloadEveryTime) {
    RendererEndLimit limit;
    auto now = RendererEndLimit::Clock::time_point{} + 1h;
    for (int end = 0; end < 10; ++end, now += 31s) {
        EXPECT_TRUE(limit.may_reload_after_end(now)) << end;
    }
}

TEST(ProblemPage, AddressCarriesTheProblemTheWayBackAndThePause) {
    EXPECT_EQ(problem_page_address("baglanti", "https://panel.localhost/a?b=c&d#e", 4s),
              "ostrelka-yerel://uygulama/index.html?sorun=baglanti"
              "&adres=https%3A%2F%2Fpanel.localhost%2Fa%3Fb%3Dc%26d%23e&bekle=4");
    EXPECT_EQ(problem_page_address("cokme", "https://panel.localhost/"),
              "ostrelka-yerel://uygulama/index.html?sorun=cokme"
              "&adres=https%3A%2F%2Fpanel.localhost%2F");
}

TEST(ProblemPage, TheWayBackIsReadOnlyFromAProblemPage) {
    struct Case {
        const char* name;
        std::string address;
        std::optional<std::string> back;
    };
    const std::string odd = "https://panel.localhost/a b/%C5%9F?x=1+2&y=%26#z";
    const Case cases[] = {
        {"round trip", problem_page_address("zaman", odd, 8s), odd},
        {"no way back given", "ostrelka-yerel://uygulama/index.html?sorun=cokme", ""},
        {"start page", "ostrelka-yerel://uygulama/index.html", std::nullopt},
        {"another parameter", "ostrelka-yerel://uygulama/index.html?adres=x", std::nullopt},
        {"panel page with the name", "https://panel.localhost/?sorun=cokme&adres=x", std::nullopt},
        {"no address", "sorun=cokme", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(problem_page_back_address(c.address), c.back) << c.name;
}

TEST(PageRecovery, ThirdEndShowsTheStoppedPageWhichGoesBackToThePanelPage) {
    const std::string panel = "https://panel.localhost/mesajlar";
    const auto start = PageRecovery::Clock::time_point{} + 1h;
    PageRecovery recovery;
    EXPECT_EQ(recovery.renderer_ended(start, panel), std::nullopt);
    EXPECT_EQ(recovery.renderer_ended(start + 1s, panel), std::nullopt);
    const auto stopped = recovery.renderer_ended(start + 2s, panel);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(problem_page_back_address(*stopped), panel);

    // The stopped page itself ending goes back to the panel page, not to itself.
    recovery.load_started(*stopped);
    const auto again = recovery.renderer_ended(start + 3s, *stopped);
    ASSERT_TRUE(again);
    EXPECT_EQ(problem_page_back_address(*again), panel);

    // Leaving it is the user's reload: ends are counted afresh.
    recovery.load_started(panel);
    EXPECT_EQ(recovery.renderer_ended(start + 4s, panel), std::nullopt);
}

TEST(PageRecovery, UnreachablePanelPausesGrowUntilALoadSucceeds) {
    const std::string panel = "https://panel.localhost/";
    const LoadError refused{LoadError::Kind::network, -102};
    PageRecovery recovery;
    EXPECT_EQ(recovery.panel_load_ended(panel, false, refused),
              problem_page_address("baglanti", panel, 2s));
    EXPECT_EQ(recovery.panel_load_ended(panel, false, {LoadError::Kind::http_status, 503}),
              problem_page_address("sunucu", panel, 4s));
    // The panel's own error page is no failure to reach it, and resets nothing.
    EXPECT_EQ(recovery.panel_load_ended(panel, false, {LoadError::Kind::http_status, 404}),
              std::nullopt);
    EXPECT_EQ(recovery.panel_load_ended(panel, false, refused),
              problem_page_address("baglanti", panel, 8s));
    EXPECT_EQ(recovery.panel_load_ended(panel, true, {}), std::nullopt);
    EXPECT_EQ(recovery.panel_load_ended(panel, false, refused),
              problem_page_address("baglanti", panel, 2s));
}

}  // namespace
}  // namespace ostrelka::web
