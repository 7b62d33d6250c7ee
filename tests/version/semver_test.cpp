#include "version/semver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/refused_text.h"

namespace ostrelka::version {
namespace {

SemanticVersion v(const char* text) {
    auto parsed = SemanticVersion::parse(text);
    EXPECT_TRUE(parsed.ok()) << text << ": " << (parsed.ok() ? "" : parsed.error().message);
    return parsed.ok() ? *parsed : SemanticVersion{};
}

TEST(SemanticVersion, ParsesEveryPartAndWritesTheNormalForm) {
    const auto version = v("12.0.345-rc.1.x-y+build.007.Z");
    EXPECT_EQ(version.major(), 12u);
    EXPECT_EQ(version.minor(), 0u);
    EXPECT_EQ(version.patch(), 345u);
    EXPECT_EQ(version.prerelease(), (std::vector<std::string>{"rc", "1", "x-y"}));
    EXPECT_EQ(version.build(), (std::vector<std::string>{"build", "007", "Z"}));
    EXPECT_EQ(version.to_string(), "12.0.345-rc.1.x-y+build.007.Z");
    EXPECT_EQ(v("18446744073709551615.0.0").major(), 18446744073709551615u);
}

using testing::RefusedText;

const RefusedText kRefused[] = {
    {"empty", "", "empty string, expected a semantic version"},
    {"no_patch", "1.2", "unexpected end of input after minor version number"},
    {"an_empty_patch", "1.2.", "unexpected end of input while parsing patch version number"},
    {"a_v_before", "v1.2.3", "unexpected character 'v' while parsing major version number"},
    {"a_leading_zero", "01.2.3", "invalid leading zero in major version number"},
    {"a_numeric_pre_release_with_a_leading_zero", "1.2.3-01",
     "invalid leading zero in pre-release identifier"},
    {"an_empty_pre_release", "1.2.3-", "empty identifier segment in pre-release identifier"},
    {"an_empty_pre_release_segment", "1.2.3-a..b",
     "empty identifier segment in pre-release identifier"},
    {"empty_build_metadata", "1.2.3+", "empty identifier segment in build metadata"},
    {"an_underscore", "1.2.3-a_b", "unexpected character '_' in pre-release identifier"},
    {"a_trailing_space", "1.2.3 ", "unexpected character ' ' after patch version number"},
    {"a_fourth_number", "1.2.3.4", "unexpected character '.' after patch version number"},
    {"a_letter_beyond_ascii", "1.2.3\xc3\xa9",
     "unexpected character byte 0xc3 after patch version number"},
    {"a_number_beyond_64_bits", "18446744073709551616.0.0",
     "value of major version number exceeds 18446744073709551615"},
};

class SemanticVersionRefuses : public ::testing::TestWithParam<RefusedText> {};

TEST_P(SemanticVersionRefuses, WhatTheGrammarDoesNotAllow) {
    auto parsed = SemanticVersion::parse(GetParam().text);
    ASSERT_FALSE(parsed.ok()) << GetParam().text;
    EXPECT_EQ(parsed.error().message, GetParam().message) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(SemanticVersion, SemanticVersionRefuses, ::testing::ValuesIn(kRefused),
                         testing::RowName<>{});

TEST(SemanticVersion, OrdersByPrecedenceThenBuildMetadata) {
    // Strictly increasing: the standard's own example chain, then build metadata as tie-break.
    const char* ascending[] = {
        "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta",
        "1.0.0-beta",  "1.0.0-beta.2",  "1.0.0-beta.11",
        "1.0.0-rc.1",  "1.0.0",         "1.0.0+1",
        "1.0.0+2",     "1.0.0+10",      "1.0.0+a",
        "1.0.0+a.1",   "1.0.1",         "1.2.0",
        "1.10.0",      "2.0.0",
    };
    for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
        EXPECT_LT(v(ascending[i]), v(ascending[i + 1]))
            << ascending[i] << " < " << ascending[i + 1];
        EXPECT_GT(v(ascending[i + 1]), v(ascending[i]));
    }
    EXPECT_EQ(v("2.6.0+b"), v("2.6.0+b"));
    EXPECT_NE(v("2.6.0+01"), v("2.6.0+1"));
}

TEST(SemanticVersion, LeadingVIsDroppedOnlyWhenAsked) {
    EXPECT_EQ(strip_leading_v("vv2.6.0"), "2.6.0");
    EXPECT_EQ(strip_leading_v("2.6.0v"), "2.6.0v");
    EXPECT_EQ(strip_leading_v("vvv"), "");
}

}  // namespace
}  // namespace ostrelka::version
