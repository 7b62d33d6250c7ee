#include "formats/base64.h"

#include <gtest/gtest.h>

#include "update/fixtures.h"

namespace ostrelka::formats {
namespace {

std::string decoded(std::string_view text) {
    auto bytes = decode_base64(text);
    return bytes ? std::string(bytes->begin(), bytes->end()) : "error: " + bytes.error().message;
}

TEST(Base64, RoundTripsEveryLengthOfTail) {
    for (const std::string text :
         {"", "f", "fo", "foo", "foob", "fooba", "foobar", "\xff\x00\xfe"}) {
        EXPECT_EQ(decoded(update::testing::base64(text)), text) << update::testing::base64(text);
    }
    EXPECT_EQ(update::testing::base64("foob"), "Zm9vYg==");
}

// The descriptions name the first offending symbol, or the padding.
TEST(Base64, RefusesWhatIsNotStrictBase64) {
    const struct {
        const char* name;
        const char* text;
        const char* expected;
    } cases[] = {
        {"padded in full", "Zm9vYg==", "foob"},
        {"one padding symbol short", "Zm9vYg=", "error: Invalid padding"},
        {"no padding", "Zm9vYg", "error: Invalid padding"},
        {"one padding symbol too many", "Zm9vYg===", "error: Invalid padding"},
        {"bits left over that are not zero", "Zm9vYh==", "error: Invalid padding"},
        {"a line break", "Zm9v\nYg==", "error: Invalid symbol byte 10, offset 4."},
        {"a symbol after the padding", "Zm9vYg=*", "error: Invalid symbol '*', offset 7."},
        {"the URL-safe alphabet", "Zm9v-A==", "error: Invalid symbol '-', offset 4."},
        {"a single symbol", "Z", "error: Invalid padding"},
        {"more data after the padding", "Zm9vYg==Zm9v", "error: Invalid padding"},
    };
    for (const auto& c : cases) EXPECT_EQ(decoded(c.text), c.expected) << c.name;
}

}  // namespace
}  // namespace ostrelka::formats
