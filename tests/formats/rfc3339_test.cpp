#include "formats/rfc3339.h"

#include <gtest/gtest.h>

namespace ostrelka::formats {
namespace {

TEST(Rfc3339, ReadsDateTimesWithOffsetsAndFractions) {
    auto parsed = parse_rfc3339("2026-02-28T23:15:07.123456789123-03:30");
    ASSERT_TRUE(parsed.ok()) << parsed.error().message;
    EXPECT_EQ(parsed->year, 2026);
    EXPECT_EQ(parsed->month, 2);
    EXPECT_EQ(parsed->day, 28);
    EXPECT_EQ(parsed->hour, 23);
    EXPECT_EQ(parsed->minute, 15);
    EXPECT_EQ(parsed->second, 7);
    EXPECT_EQ(parsed->nanosecond, 123456789u);
    EXPECT_EQ(parsed->offset_minutes, -210);

    for (const char* text : {"2024-02-29T00:00:00Z", "2026-01-01t10:00:00z", "2026-12-31T23:59:60Z",
                             "2027-01-01T00:59:60+01:00", "2026-06-15T12:00:00.5+14:00"}) {
        EXPECT_TRUE(parse_rfc3339(text).ok()) << text;
    }
    EXPECT_EQ(parse_rfc3339("2026-06-15T12:00:00.5Z")->nanosecond, 500000000u);
}

TEST(Rfc3339, RefusesAnythingLooser) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "premature end of input"},
        {"2026-01-01", "premature end of input"},
        {"2026-01-01 10:00:00Z", "input contains invalid characters"},
        {"2026-01-01T10:00Z", "input contains invalid characters"},
        {"2026-01-01T10:00:00", "premature end of input"},
        {"2026-01-01T10:00:00.Z", "input contains invalid characters"},
        {"2026-01-01T10:00:00+0100", "input contains invalid characters"},
        {"2026-01-01T10:00:00Z ", "trailing input"},
        {"26-01-01T10:00:00Z", "input contains invalid characters"},
        {"2025-02-29T10:00:00Z", "input is out of range"},
        {"2026-13-01T10:00:00Z", "input is out of range"},
        {"2026-04-31T10:00:00Z", "input is out of range"},
        {"2026-01-01T24:00:00Z", "input is out of range"},
        {"2026-01-01T10:00:60Z", "input is out of range"},
        {"2026-01-01T10:00:00+24:00", "input is out of range"},
    };
    for (const auto& c : cases) {
        auto parsed = parse_rfc3339(c.text);
        ASSERT_FALSE(parsed.ok()) << c.text;
        EXPECT_EQ(parsed.error().message, c.message) << c.text;
    }
}

}  // namespace
}  // namespace ostrelka::formats
