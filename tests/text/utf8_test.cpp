#include "text/utf8.h"

#include <gtest/gtest.h>

namespace ostrelka::text {
namespace {

TEST(Utf8, EachMaximalIllFormedSubsequenceBecomesOneReplacement) {
    const std::string R(kReplacementCharacter);
    struct Case {
        const char* name;
        std::string input;
        std::string expected;
    } cases[] = {
        {"ASCII and a two-byte letter", "a\xc5\x9f", "a\xc5\x9f"},
        {"a four-byte character", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
        {"a byte that starts nothing", "\xff", R},
        {"an overlong lead, never valid", "\xc0\xaf", R + R},
        {"an overlong three-byte form", "\xe0\x80\x80", R + R + R},
        {"a surrogate", "\xed\xa0\x80", R + R + R},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", R + R + R + R},
        {"cut short: one replacement for the maximal subpart", "\xe2\x82", R},
        {"cut short by a byte that starts the next sequence", "\xe2\x82x", R + "x"},
        {"a four-byte sequence cut short", "\xf0\x9f\x98", R},
    };
    for (const auto& c : cases) EXPECT_EQ(well_formed_utf8(c.input), c.expected) << c.name;
}

TEST(Utf8, DecodesCodePointsAndTheirLengths) {
    auto decoded = decode_next("\xe2\x80\xa8rest");
    EXPECT_EQ(decoded.value, U'\u2028');
    EXPECT_EQ(decoded.length, 3u);
    EXPECT_TRUE(decoded.well_formed);
    decoded = decode_next("\xe2\x80");
    EXPECT_EQ(decoded.value, U'\uFFFD');
    EXPECT_EQ(decoded.length, 2u);
    EXPECT_FALSE(decoded.well_formed);
}

TEST(Utf8, SkippedAsciiBytesAreLeftOut) {
    std::string out;
    append_well_formed_utf8(out, "a\tb\nc\xff", [](char c) { return c == '\t' || c == '\n'; });
    EXPECT_EQ(out, "abc" + std::string(kReplacementCharacter));
}

}  // namespace
}  // namespace ostrelka::text
