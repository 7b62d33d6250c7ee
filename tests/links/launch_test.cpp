#include "links/launch.h"

#include <gtest/gtest.h>

#include "links/target_delivery.h"
#include "support/case_name.h"
#include "support/fake_shell.h"
#include "support/panel.h"

namespace ostrelka::links {
namespace {

using testing::FakeShell;

const std::string P = testing::kPanelRoot;  // short, for the tables
const std::string kStartPage = testing::kStartPageAddress;
const std::vector<std::string> kFocused{"show", "unminimize", "focus"};

struct CommandLineCase {
    const char* name;
    std::vector<std::string> arguments;
    std::optional<std::string> link;

    friend void PrintTo(const CommandLineCase& c, std::ostream* os) {
        *os << ::testing::PrintToString(c.arguments);
    }
};

const CommandLineCase kCommandLines[] = {
    {"a_link", {"prog", "ostrelka://gorevler"}, "ostrelka://gorevler"},
    {"the_scheme_in_capitals", {"prog", "OSTRELKA://Gorevler"}, "ostrelka://Gorevler"},
    // Translation refuses it later.
    {"no_slashes_after_the_scheme", {"prog", "ostrelka:gorevler"}, "ostrelka:gorevler"},
    {"quotes_are_escaped", {"prog", "ostrelka://a?q=\"x\""}, "ostrelka://a?q=%22x%22"},
    {"no_argument", {"prog"}, std::nullopt},
    {"no_program_name", {}, std::nullopt},
    {"two_links", {"prog", "ostrelka://a", "ostrelka://b"}, std::nullopt},
    {"a_panel_address", {"prog", P + "/"}, std::nullopt},
    {"another_scheme", {"prog", "ostrelkax://gorevler"}, std::nullopt},
    {"a_relative_address", {"prog", "gorevler"}, std::nullopt},
    {"an_empty_argument", {"prog", ""}, std::nullopt},
};

class LinkRule : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(LinkRule, NeedsExactlyOneAbsoluteAddressOfOurScheme) {
    EXPECT_EQ(link_of_command_line(GetParam().arguments), GetParam().link);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, LinkRule, ::testing::ValuesIn(kCommandLines),
                         testing::RowName<>{});

struct HandleLaunch : ::testing::Test {
    std::shared_ptr<FakeShell> fake = std::make_shared<FakeShell>();
    ShellContext shell = fake;

    void launch(std::vector<std::string> arguments, Launch which = Launch::later,
                ActivationToken activation = {}) {
        handle_launch(shell, {"/home/kullanici", std::move(arguments), std::move(activation)},
                      which);
    }
    std::optional<std::string> hedef() {
        auto target = shell->state().hedef.take();
        if (target) shell->state().hedef.replace(*target);
        return target;
    }
};

TEST_F(HandleLaunch, FirstLaunchOnlyStoresTheTarget) {
    auto main = fake->add_window("main", P + "/panel");
    launch({"prog", "ostrelka://gorevler"}, Launch::first);
    EXPECT_EQ(hedef(), P + "/gorevler");
    EXPECT_TRUE(main->calls.empty());
    EXPECT_TRUE(fake->delayed_tasks.empty());

    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"prog"}, {"prog", "ostrelka://a..b"}}) {
        (void)shell->state().hedef.take();
        launch(arguments, Launch::first);
        EXPECT_EQ(hedef(), std::nullopt);
    }
}

TEST_F(HandleLaunch, LaterLaunchReplacesTheTargetFocusesAndDelivers) {
    auto main = fake->add_window("main", P + "/panel");
    shell->state().hedef.replace(P + "/older");
    launch({"prog", "ostrelka://mesajlar#son"});
    EXPECT_EQ(main->scripts,
              std::vector<std::string>{delivery_script(P + "/mesajlar#son", DeliveryPage::panel)});
    EXPECT_EQ(hedef(), std::nullopt) << "the delivery took it";
    // Once for the link, once more for the launch itself.
    EXPECT_EQ(main->calls, (std::vector<std::string>{"show", "unminimize", "focus", "eval"}));
}

TEST_F(HandleLaunch, LaterLaunchFromTheDesktopFocusesWithItsToken) {
    auto main = fake->add_window("main", P + "/panel");
    launch({"prog", "ostrelka://takvim"}, Launch::later, {"shell/ostrelka/3_TIME77", "wl-9"});
    const std::string focus = "focus with shell/ostrelka/3_TIME77 wl-9";
    EXPECT_EQ(main->calls, (std::vector<std::string>{"show", "unminimize", focus, "eval"}));
}

TEST_F(HandleLaunch, LaterLaunchWithoutAUsableLinkOnlyBringsTheMainWindowForward) {
    auto main = fake->add_window("main", P + "/panel");
    shell->state().hedef.replace(P + "/kept");
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"prog"},
                                                      {"prog", "ostrelka://a", "ostrelka://b"},
                                                      {"prog", "ostrelka://../b"},
                                                      {"prog", "ostrelka://a..b"},
                                                      {"prog", P + "/a"}}) {
        main->calls.clear();
        launch(arguments);
        EXPECT_EQ(main->calls, kFocused) << arguments.size();
    }
    EXPECT_EQ(hedef(), P + "/kept");
    EXPECT_TRUE(main->scripts.empty());
    EXPECT_TRUE(fake->delayed_tasks.empty());
}

// The URL parser has already resolved dot segments after the host; only what survives that
// reaches translation.
TEST_F(HandleLaunch, TranslatesTheSerializedLink) {
    launch({"prog", "ostrelka://gorevler/x/../12"});
    EXPECT_EQ(hedef(), P + "/gorevler/12");
}

TEST_F(HandleLaunch, WithoutAMainWindowStoresAndLeavesTheRestToTheDelivery) {
    auto other = fake->add_window("p-1", P + "/panel");
    launch({"prog", "ostrelka://gorevler"});
    EXPECT_EQ(hedef(), P + "/gorevler");
    EXPECT_TRUE(other->calls.empty());
    EXPECT_EQ(fake->delayed_tasks.size(), 1U);
}

// Two launches within the delivery wait: each starts a delivery, the newest target wins and
// reaches the page once.
TEST_F(HandleLaunch, ABurstOfLinksDeliversOnlyTheNewestOnce) {
    auto main = fake->add_window("main", kStartPage);
    launch({"prog", "ostrelka://gorevler"});
    launch({"prog", "ostrelka://takvim"});
    ASSERT_EQ(fake->delayed_tasks.size(), 2U);
    fake->run_delayed_tasks();
    EXPECT_EQ(main->scripts,
              std::vector<std::string>{delivery_script(P + "/takvim", DeliveryPage::start_page)});
}

}  // namespace
}  // namespace ostrelka::links
