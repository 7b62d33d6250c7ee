#include "bridge/text_cut.h"

#include <gtest/gtest.h>

namespace ostrelka::bridge {
namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

TEST(FirstCodePoints, NeverSplitsACharacterAndReplacesIllFormedSequences) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"", 5, ""},
        {"abc", 0, ""},
        {"abc", 5, "abc"},
        {"çğüş", 2, "çğ"},
        {"a\xE2\x82\xAC"
         "b",
         2, "a\xE2\x82\xAC"},                          // three-byte euro sign kept whole
        {"\xF0\x9F\x94\x94x", 1, "\xF0\x9F\x94\x94"},  // four-byte character kept whole
        {"\xE2\x82", 5, kReplacement},                 // truncated sequence: one replacement
        {"\xE2\x82x", 1, kReplacement},
        {"\xE2\x82x", 2, kReplacement + "x"},
        {"\xC0\x80", 5, kReplacement + kReplacement},                     // overlong NUL
        {"\xED\xA0\x80", 5, kReplacement + kReplacement + kReplacement},  // encoded surrogate
        {"\xF4\x90\x80\x80", 1, kReplacement},                            // above U+10FFFF
        {"\x80\xFF", 5, kReplacement + kReplacement},
        {std::string("a\0b", 3), 3, std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(first_code_points(c.text, c.limit), c.expected) << c.text << " / " << c.limit;
    }
}

}  // namespace
}  // namespace ostrelka::bridge
