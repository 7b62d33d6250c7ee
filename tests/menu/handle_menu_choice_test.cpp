#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/build_config.h"
#include "menu/handle_menu_choice.h"
#include "menu/panel_address_for.h"
#include "support/fake_shell.h"
#include "support/panel.h"

namespace ostrelka::menu {
namespace {

using testing::FakeShell;
using testing::FakeWindow;
using Calls = std::vector<std::string>;

const std::string kPanel = testing::kPanelRoot;

class MenuChoice : public ::testing::Test {
  protected:
    void choose(const std::string& identifier) { handle_menu_choice(shell, identifier); }

    std::shared_ptr<FakeShell> shell = std::make_shared<FakeShell>();
};

TEST_F(MenuChoice, SiteAndSupportGoToTheDesktopEvenWithoutWindows) {
    choose("site");
    choose("destek");
    EXPECT_EQ(shell->opened, (Calls{std::string("https://") + build_config::kWebsiteHost + "/",
                                    std::string("mailto:") + build_config::kSupportEmail}));
}

TEST_F(MenuChoice, NewWindowOpensThePanelStartAddressWhateverIsFocused) {
    auto main_window = shell->add_window("main", "https://accounts.google.com/signin");
    main_window->focused = true;
    choose("yeni_pencere");
    ASSERT_EQ(shell->specs.size(), 1u);
    EXPECT_EQ(shell->specs[0].label, "p-1");
    EXPECT_EQ(std::get<url::Url>(shell->specs[0].content).href(), kPanel + "/panel");
    EXPECT_EQ(main_window->calls, Calls{});

    shell->fail_window_creation = true;
    choose("yeni_pencere");  // the failure is discarded
    shell->fail_window_creation = false;
    choose("yeni_pencere");
    EXPECT_EQ(shell->specs.back().label, "p-3");
    shell->specs.clear();  // the recorded handlers hold the shell: release them
}

struct WindowSetup {
    std::string label;
    bool focused = false;
    bool focus_unknown = false;
};

struct TargetCase {
    std::string name;
    std::vector<WindowSetup> windows;
    std::string expected_target;  // empty: no window is touched
};

TEST_F(MenuChoice, ActsOnTheFocusedWindowElseMainElseNothing) {
    const TargetCase cases[] = {
        {"focused extra window", {{"main"}, {"p-1", true}}, "p-1"},
        {"focused main window", {{"main", true}, {"p-1"}}, "main"},
        {"nothing focused", {{"main"}, {"p-1"}}, "main"},
        {"unreadable focus is skipped", {{"main"}, {"p-1", true, true}, {"p-2", true}}, "p-2"},
        {"only unreadable focus", {{"main"}, {"p-1", true, true}}, "main"},
        {"main closed, nothing focused", {{"p-1"}, {"p-2"}}, ""},
        {"no windows", {}, ""},
    };
    for (const auto& c : cases) {
        shell = std::make_shared<FakeShell>();
        for (const auto& w : c.windows) {
            auto window = shell->add_window(w.label, kPanel + "/panel");
            window->focused = w.focused;
            window->focus_unknown = w.focus_unknown;
        }
        choose("yenile");
        for (const auto& w : c.windows) {
            Calls expected = w.label == c.expected_target ? Calls{"eval"} : Calls{};
            EXPECT_EQ(shell->fake_window(w.label)->calls, expected) << c.name << ", " << w.label;
        }
    }
}

TEST_F(MenuChoice, HistoryAndReloadRunTheirScriptInThePage) {
    auto main_window = shell->add_window("main", kPanel + "/panel");
    choose("yenile");
    choose("geri");
    choose("ileri");
    EXPECT_EQ(main_window->scripts,
              (Calls{"location.reload()", "history.back()", "history.forward()"}));
}

TEST_F(MenuChoice, OpenInBrowserGivesPanelPagesExactlyAndOtherwiseTheStartAddress) {
    struct Case {
        std::string current;
        std::string opened;
    };
    const Case cases[] = {
        {kPanel + "/gorevler?hafta=3#liste", kPanel + "/gorevler?hafta=3#liste"},
        {kPanel + "/panel", kPanel + "/panel"},
        {"https://accounts.google.com/signin", kPanel + "/panel"},
        {"http://" + testing::kPanelHost + "/gorevler", kPanel + "/panel"},
        {testing::kStartPageAddress, kPanel + "/panel"},
        {"about:blank", kPanel + "/panel"},
    };
    for (const auto& c : cases) {
        shell = std::make_shared<FakeShell>();
        shell->add_window("main", c.current);
        choose("tarayicida_ac");
        EXPECT_EQ(shell->opened, Calls{c.opened}) << c.current;
    }
}

TEST_F(MenuChoice, OpenInBrowserDoesNothingWhenTheAddressCannotBeRead) {
    shell->add_window("main", kPanel + "/panel")->url_unreadable = true;
    choose("tarayicida_ac");
    EXPECT_EQ(shell->opened, Calls{});
}

TEST_F(MenuChoice, SectionEntriesNavigateThenShowThenFocusTryingEveryStep) {
    auto main_window = shell->add_window("main", kPanel + "/panel");
    choose("git:/musteriler");
    EXPECT_EQ(main_window->calls, (Calls{"navigate " + kPanel + "/musteriler", "show", "focus"}));

    main_window->calls.clear();
    main_window->fail_all = true;
    choose("git:/gorev-takvimi");
    EXPECT_EQ(main_window->calls,
              (Calls{"navigate " + kPanel + "/gorev-takvimi", "show", "focus"}));
}

TEST_F(MenuChoice, UnknownIdentifiersDoNothing) {
    auto main_window = shell->add_window("main", kPanel + "/panel");
    for (const char* identifier : {"", "bilinmeyen", "GIT:/panel", "git", "Yenile", "buyut "}) {
        choose(identifier);
    }
    EXPECT_EQ(main_window->calls, Calls{});
    EXPECT_EQ(shell->opened, Calls{});
    EXPECT_TRUE(shell->specs.empty());
}

TEST(PanelAddressFor, JoinsRootAndPath) {
    EXPECT_EQ(panel_address_for("/gorev-takvimi").href(), kPanel + "/gorev-takvimi");
}

TEST(PanelAddressForDeathTest, StopsTheProcessWithTheParserError) {
    EXPECT_DEATH((void)panel_address_for(":99999"), "panel adresi: .+");
}

}  // namespace
}  // namespace ostrelka::menu
