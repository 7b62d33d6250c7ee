// Strict RFC 3339 date-time reading (the "date-time" production, nothing looser).
#pragma once

#include <cstdint>
#include <string_view>

#include "common/expected.h"

namespace ostrelka::formats {

struct DateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;  // 60 only for a leap second at 23:59 UTC
    std::uint32_t nanosecond = 0;
    int offset_minutes = 0;  // east of UTC
};

Expected<DateTime> parse_rfc3339(std::string_view text);

}  // namespace ostrelka::formats
