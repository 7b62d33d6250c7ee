#include <gtest/gtest.h>

#include "web/load_failure.h"
#include "web/page_recovery.h"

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

}  // namespace
}  // namespace ostrelka::web
