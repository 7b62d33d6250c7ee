// Names for the rows of a table of cases: each row runs and is reported as a case of its own.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace ostrelka::testing {

// A row's label as gtest takes it for a case's name: ASCII letters and digits stay, and every run
// of other characters becomes one underscore, at the ends too ("a b " is "a_b_"). An empty label is
// named "empty".
inline std::string case_name(std::string_view label) {
    std::string name;
    for (const char c : label) {
        const bool kept =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (kept) {
            name += c;
        } else if (name.empty() || name.back() != '_') {
            name += '_';
        }
    }
    return name.empty() ? "empty" : name;
}

// For INSTANTIATE_TEST_SUITE_P: names each case after a field of its row (`name` unless told).
// Labels that differ only in their punctuation make the same name, which gtest refuses at start.
template <auto Field = nullptr>
struct RowName {
    template <typename Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        if constexpr (Field == nullptr) {
            return case_name(info.param.name);
        } else {
            return case_name(info.param.*Field);
        }
    }
};

}  // namespace ostrelka::testing
