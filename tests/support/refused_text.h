// A row of a parser's refusals: the text it is given and the message it must answer with.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

namespace ostrelka::testing {

struct RefusedText {
    const char* name;  // the case's name (RowName)
    const char* text;
    const char* message;

    friend void PrintTo(const RefusedText& row, std::ostream* os) {
        *os << ::testing::PrintToString(row.text);
    }
};

}  // namespace ostrelka::testing
