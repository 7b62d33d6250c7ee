#include "links/activation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace ostrelka::links {
namespace {

using namespace std::string_literals;

TEST(ActivationToken, OnlyPlainPrintableTokensOfBoundedSizeAreUsed) {
    const std::pair<std::string, bool> cases[] = {
        {"gnome-shell/Ostrelka/2-1-host_TIME123456", true},
        {"7b2c1f0e-9a1d-4a58-b0c2-1fd1a3f0c9aa", true},
        {std::string(kMaxTokenSize, 'a'), true},
        {std::string(kMaxTokenSize + 1, 'a'), false},
        {"", false},
        {"with space", false},
        {"quote\"d", false},
        {"back\\slash", false},
        {"new\nline", false},
        {"nul\0byte"s, false},
        {"t\xC3\xBCrk", false},
    };
    for (const auto& [token, usable] : cases) EXPECT_EQ(is_usable_token(token), usable) << token;
}

TEST(ActivationToken, DecodesItsOwnFormAndDropsTheRest) {
    const ActivationToken both{"id_TIME9", "wl"};
    EXPECT_EQ(decode_activation(encode_activation(both)), both);
    EXPECT_EQ(encode_activation({}), "");
    EXPECT_EQ(encode_activation({"", "wl"}), "XDG_ACTIVATION_TOKEN=wl");

    const std::pair<std::string, ActivationToken> cases[] = {
        {"DESKTOP_STARTUP_ID=a\0OTHER=b\0XDG_ACTIVATION_TOKEN=c"s, {"a", "c"}},
        {"DESKTOP_STARTUP_ID=bad value\0XDG_ACTIVATION_TOKEN=c=d"s, {"", "c=d"}},
        {"DESKTOP_STARTUP_ID\0\0=x\0XDG_ACTIVATION_TOKEN="s, {"", ""}},
        {"DESKTOP_STARTUP_ID=a\0DESKTOP_STARTUP_ID=b"s, {"b", ""}},
    };
    for (const auto& [data, token] : cases) EXPECT_EQ(decode_activation(data), token) << data;
}

TEST(ActivationToken, ReadsTheLaunchsVariables) {
    ::setenv(kStartupIdVariable, "launcher/ostrelka/1_TIME5", 1);
    ::setenv(kWaylandTokenVariable, "not usable", 1);
    EXPECT_EQ(activation_token_from_environment(),
              (ActivationToken{"launcher/ostrelka/1_TIME5", ""}));
    ::unsetenv(kStartupIdVariable);
    ::unsetenv(kWaylandTokenVariable);
    EXPECT_TRUE(activation_token_from_environment().empty());
}

TEST(ActivationToken, TakesTheXServerTimeFromTheEndOfAStartupIdentifier) {
    const std::pair<std::string, std::uint32_t> cases[] = {
        {"gnome-shell/Ostrelka/2-1-host_TIME123456", 123456},
        {"a_TIME1_TIME42", 42},
        {"a_TIME4294967295", 4294967295U},
        {"a_TIME4294967296", 0},
        {"a_TIME", 0},
        {"a_TIME12x", 0},
        {"a_TIME-3", 0},
        {"a_TIME12_b", 0},
        {"no-time", 0},
        {"", 0},
    };
    for (const auto& [startup_id, time] : cases) {
        EXPECT_EQ(startup_id_time(startup_id), time) << startup_id;
    }
}

}  // namespace
}  // namespace ostrelka::links
