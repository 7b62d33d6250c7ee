#include "formats/rfc3339.h"

#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/refused_text.h"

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

using testing::RefusedText;

const RefusedText kRefused[] = {
    {"empty", "", "premature end of input"},
    {"a_date_alone", "2026-01-01", "premature end of input"},
    {"a_space_for_the_T", "2026-01-01 10:00:00Z", "input contains invalid characters"},
    {"no_seconds", "2026-01-01T10:00Z", "input contains invalid characters"},
    {"no_offset", "2026-01-01T10:00:00", "premature end of input"},
    {"a_fraction_without_digits", "2026-01-01T10:00:00.Z", "input contains invalid characters"},
    {"an_offset_without_a_colon", "2026-01-01T10:00:00+0100", "input contains invalid characters"},
    {"a_trailing_space", "2026-01-01T10:00:00Z ", "trailing input"},
    {"a_two_digit_year", "26-01-01T10:00:00Z", "input contains invalid characters"},
    {"february_29_of_a_common_year", "2025-02-29T10:00:00Z", "input is out of range"},
    {"month_13", "2026-13-01T10:00:00Z", "input is out of range"},
    {"april_31", "2026-04-31T10:00:00Z", "input is out of range"},
    {"hour_24", "2026-01-01T24:00:00Z", "input is out of range"},
    {"a_leap_second_not_at_the_end_of_a_utc_day", "2026-01-01T10:00:60Z", "input is out of range"},
    {"an_offset_of_24_hours", "2026-01-01T10:00:00+24:00", "input is out of range"},
};

class Rfc3339Refuses : public ::testing::TestWithParam<RefusedText> {};

TEST_P(Rfc3339Refuses, AnythingLooser) {
    auto parsed = parse_rfc3339(GetParam().text);
    ASSERT_FALSE(parsed.ok()) << GetParam().text;
    EXPECT_EQ(parsed.error().message, GetParam().message) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Rfc3339, Rfc3339Refuses, ::testing::ValuesIn(kRefused),
                         testing::RowName<>{});

}  // namespace
}  // namespace ostrelka::formats
