#include "web/main_window_focus.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fake_shell.h"
#include "web/panel_address.h"

namespace ostrelka::web {
namespace {

TEST(FocusMainWindow, TriesEveryStepEvenWhenOneFailsAndPassesTheToken) {
    auto shell = std::make_shared<testing::FakeShell>();
    auto main = shell->add_window("main", panel_start_address());
    main->fail_all = true;
    focus_main_window(shell);
    focus_main_window(shell, {.startup_id = "", .wayland_token = "wl-3"});
    EXPECT_EQ(main->calls, (std::vector<std::string>{"show", "unminimize", "focus", "show",
                                                     "unminimize", "focus with  wl-3"}));
    shell->remove_window("main");
    focus_main_window(shell);  // no main window: nothing to do, nothing breaks
}

}  // namespace
}  // namespace ostrelka::web
