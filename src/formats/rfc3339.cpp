#include "formats/rfc3339.h"

#include <string>

namespace ostrelka::formats {
namespace {

bool is_leap_year(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool at_end() const { return position_ == text_.size(); }

    Expected<int> digits(std::size_t count) {
        if (text_.size() - position_ < count) return premature_end();
        int value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const char c = text_[position_];
            if (c < '0' || c > '9') return invalid();
            value = value * 10 + (c - '0');
            ++position_;
        }
        return value;
    }

    // Takes one of the given characters.
    Expected<char> one_of(std::string_view allowed) {
        if (at_end()) return premature_end();
        const char c = text_[position_];
        if (allowed.find(c) == std::string_view::npos) return invalid();
        ++position_;
        return c;
    }

    bool take(char c) {
        if (at_end() || text_[position_] != c) return false;
        ++position_;
        return true;
    }

    // One or more digits; the first nine give the nanoseconds, further ones are precision only.
    Expected<std::uint32_t> fraction() {
        std::uint32_t nanos = 0;
        std::size_t count = 0;
        while (!at_end() && text_[position_] >= '0' && text_[position_] <= '9') {
            if (count < 9) nanos = nanos * 10 + static_cast<std::uint32_t>(text_[position_] - '0');
            ++count;
            ++position_;
        }
        if (count == 0) return at_end() ? premature_end() : invalid();
        for (; count < 9; ++count) nanos *= 10;
        return nanos;
    }

    static Error premature_end() { return Error{"premature end of input"}; }
    static Error invalid() { return Error{"input contains invalid characters"}; }

  private:
    std::string_view text_;
    std::size_t position_ = 0;
};

Error out_of_range() {
    return Error{"input is out of range"};
}

}  // namespace

Expected<DateTime> parse_rfc3339(std::string_view text) {
    Reader reader(text);
    DateTime result;
    // full-date = date-fullyear "-" date-month "-" date-mday
    auto year = reader.digits(4);
    if (!year) return year.error();
    if (auto dash = reader.one_of("-"); !dash) return dash.error();
    auto month = reader.digits(2);
    if (!month) return month.error();
    if (auto dash = reader.one_of("-"); !dash) return dash.error();
    auto day = reader.digits(2);
    if (!day) return day.error();
    // The standard allows the separator and the UTC designator in lower case as well.
    if (auto separator = reader.one_of("Tt"); !separator) return separator.error();
    auto hour = reader.digits(2);
    if (!hour) return hour.error();
    if (auto colon = reader.one_of(":"); !colon) return colon.error();
    auto minute = reader.digits(2);
    if (!minute) return minute.error();
    if (auto colon = reader.one_of(":"); !colon) return colon.error();
    auto second = reader.digits(2);
    if (!second) return second.error();
    if (reader.take('.')) {
        auto nanos = reader.fraction();
        if (!nanos) return nanos.error();
        result.nanosecond = *nanos;
    }
    auto designator = reader.one_of("Zz+-");
    if (!designator) return designator.error();
    if (*designator == '+' || *designator == '-') {
        auto offset_hour = reader.digits(2);
        if (!offset_hour) return offset_hour.error();
        if (auto colon = reader.one_of(":"); !colon) return colon.error();
        auto offset_minute = reader.digits(2);
        if (!offset_minute) return offset_minute.error();
        if (*offset_hour > 23 || *offset_minute > 59) return out_of_range();
        result.offset_minutes =
            (*designator == '-' ? -1 : 1) * (*offset_hour * 60 + *offset_minute);
    }
    if (!reader.at_end()) return Error{"trailing input"};

    if (*month < 1 || *month > 12 || *day < 1 || *day > days_in_month(*year, *month) ||
        *hour > 23 || *minute > 59 || *second > 60) {
        return out_of_range();
    }
    if (*second == 60) {
        // A leap second exists only as the last second of a UTC day.
        const int utc_minute_of_day =
            ((*hour * 60 + *minute - result.offset_minutes) % 1440 + 1440) % 1440;
        if (utc_minute_of_day != 23 * 60 + 59) return out_of_range();
    }
    result.year = *year;
    result.month = *month;
    result.day = *day;
    result.hour = *hour;
    result.minute = *minute;
    result.second = *second;
    return result;
}

}  // namespace ostrelka::formats
