#include <gtest/gtest.h>

#include <string>

#include "menu/accelerator.h"
#include "support/case_name.h"

namespace ostrelka::menu {
namespace {

struct ParseCase {
    const char* name;
    std::string notation;
    Accelerator expected;
    std::string text;

    friend void PrintTo(const ParseCase& c, std::ostream* os) {
        *os << ::testing::PrintToString(c.notation);
    }
};

const ParseCase kParsed[] = {
    {"ctrl_and_a_letter", "CmdOrCtrl+N", {.ctrl = true, .key = "N"}, "Ctrl+N"},
    {"ctrl_shift_and_a_digit",
     "CmdOrCtrl+Shift+3",
     {.ctrl = true, .shift = true, .key = "3"},
     "Ctrl+Shift+3"},
    {"shift_before_ctrl",
     "Shift+CmdOrCtrl+3",
     {.ctrl = true, .shift = true, .key = "3"},
     "Ctrl+Shift+3"},
    {"equals_sign", "CmdOrCtrl+=", {.ctrl = true, .key = "="}, "Ctrl+="},
    {"minus_sign", "CmdOrCtrl+-", {.ctrl = true, .key = "-"}, "Ctrl+-"},
    {"left_bracket", "CmdOrCtrl+[", {.ctrl = true, .key = "["}, "Ctrl+["},
    {"right_bracket", "CmdOrCtrl+]", {.ctrl = true, .key = "]"}, "Ctrl+]"},
    {"alt_and_a_function_key", "Alt+F4", {.alt = true, .key = "F4"}, "Alt+F4"},
    {"every_modifier_out_of_order",
     "Alt+Shift+Ctrl+Z",
     {.ctrl = true, .shift = true, .alt = true, .key = "Z"},
     "Ctrl+Shift+Alt+Z"},
    {"a_key_alone", "0", {.key = "0"}, "0"},
};

class AcceleratorParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(AcceleratorParsing, ReadsModifiersAndKeyAndWritesThemInFixedOrder) {
    const auto& c = GetParam();
    auto parsed = parse_accelerator(c.notation);
    ASSERT_TRUE(parsed.ok()) << c.notation << ": " << parsed.error().message;
    EXPECT_EQ(*parsed, c.expected) << c.notation;
    EXPECT_EQ(accelerator_text(*parsed), c.text) << c.notation;
}

INSTANTIATE_TEST_SUITE_P(Accelerator, AcceleratorParsing, ::testing::ValuesIn(kParsed),
                         testing::RowName<>{});

TEST(Accelerator, RefusesWhatCannotBeBoundByKeyPosition) {
    for (const char* notation : {"", "CmdOrCtrl+", "CmdOrCtrl++", "+N", "CmdOrCtrl+n", "Cmd+N",
                                 "CmdOrCtrl+CmdOrCtrl+N", "Ctrl+CmdOrCtrl+N", "CmdOrCtrl+F5",
                                 "CmdOrCtrl+Ş", "CmdOrCtrl+NN", "CmdOrCtrl+ ", "Shift"}) {
        EXPECT_FALSE(parse_accelerator(notation).ok()) << '"' << notation << '"';
    }
}

}  // namespace
}  // namespace ostrelka::menu
