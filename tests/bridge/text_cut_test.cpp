#include "bridge/text_cut.h"

#include <gtest/gtest.h>

namespace ostrelka::bridge {
namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

TEST(FirstCodePoints, NeverSplitsACharacterAndReplacesIllFormedSequences) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t limit;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"empty text", "", 5, ""},
        {"a limit of 0", "abc", 0, ""},
        {"text within the limit", "abc", 5, "abc"},
        {"two-byte letters", "çğüş", 2, "çğ"},
        {"a three-byte euro sign kept whole",
         "a\xE2\x82\xAC"
         "b",
         2, "a\xE2\x82\xAC"},
        {"a four-byte character kept whole", "\xF0\x9F\x94\x94x", 1, "\xF0\x9F\x94\x94"},
        {"a truncated sequence: one replacement", "\xE2\x82", 5, kReplacement},
        {"a truncated sequence counts as one", "\xE2\x82x", 1, kReplacement},
        {"a truncated sequence, then ASCII", "\xE2\x82x", 2, kReplacement + "x"},
        {"an overlong NUL", "\xC0\x80", 5, kReplacement + kReplacement},
        {"an encoded surrogate", "\xED\xA0\x80", 5, kReplacement + kReplacement + kReplacement},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 1, kReplacement},
        {"a lone continuation byte and a byte that starts nothing", "\x80\xFF", 5,
         kReplacement + kReplacement},
        {"a NUL byte kept", std::string("a\0b", 3), 3, std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(first_code_points(c.text, c.limit), c.expected) << c.name << " / " << c.limit;
    }
}

}  // namespace
}  // namespace ostrelka::bridge
