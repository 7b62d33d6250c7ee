#include <gtest/gtest.h>

#include <string>

#include "menu/accelerator.h"

namespace ostrelka::menu {
namespace {

struct ParseCase {
    std::string notation;
    Accelerator expected;
    std::string text;
};

TEST(Accelerator, ParsesModifiersAndKeyAndWritesThemInFixedOrder) {
    const ParseCase cases[] = {
        {"CmdOrCtrl+N", {.ctrl = true, .key = "N"}, "Ctrl+N"},
        {"CmdOrCtrl+Shift+3", {.ctrl = true, .shift = true, .key = "3"}, "Ctrl+Shift+3"},
        {"Shift+CmdOrCtrl+3", {.ctrl = true, .shift = true, .key = "3"}, "Ctrl+Shift+3"},
        {"CmdOrCtrl+=", {.ctrl = true, .key = "="}, "Ctrl+="},
        {"CmdOrCtrl+-", {.ctrl = true, .key = "-"}, "Ctrl+-"},
        {"CmdOrCtrl+[", {.ctrl = true, .key = "["}, "Ctrl+["},
        {"CmdOrCtrl+]", {.ctrl = true, .key = "]"}, "Ctrl+]"},
        {"Alt+F4", {.alt = true, .key = "F4"}, "Alt+F4"},
        {"Alt+Shift+Ctrl+Z",
         {.ctrl = true, .shift = true, .alt = true, .key = "Z"},
         "Ctrl+Shift+Alt+Z"},
        {"0", {.key = "0"}, "0"},
    };
    for (const auto& c : cases) {
        auto parsed = parse_accelerator(c.notation);
        ASSERT_TRUE(parsed.ok()) << c.notation << ": " << parsed.error().message;
        EXPECT_EQ(*parsed, c.expected) << c.notation;
        EXPECT_EQ(accelerator_text(*parsed), c.text) << c.notation;
    }
}

TEST(Accelerator, RefusesWhatCannotBeBoundByKeyPosition) {
    for (const char* notation : {"", "CmdOrCtrl+", "CmdOrCtrl++", "+N", "CmdOrCtrl+n", "Cmd+N",
                                 "CmdOrCtrl+CmdOrCtrl+N", "Ctrl+CmdOrCtrl+N", "CmdOrCtrl+F5",
                                 "CmdOrCtrl+Ş", "CmdOrCtrl+NN", "CmdOrCtrl+ ", "Shift"}) {
        EXPECT_FALSE(parse_accelerator(notation).ok()) << '"' << notation << '"';
    }
}

}  // namespace
}  // namespace ostrelka::menu
