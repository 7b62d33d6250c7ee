#include "app/setup_application.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/configuration.h"
#include "fake_shell.h"
#include "web/panel_address.h"

namespace ostrelka {
namespace {

TEST(SetupApplication, OpensTheMainWindowOnTheStartPage) {
    auto shell = std::make_shared<testing::FakeShell>();
    ASSERT_TRUE(setup_application(shell));
    ASSERT_EQ(shell->specs.size(), 1u);
    EXPECT_EQ(shell->specs[0].label, "main");
    EXPECT_EQ(std::get<LocalAsset>(shell->specs[0].content).name, "index.html");
    EXPECT_FALSE(shell->state().hedef.take());
}

// The launch's own link waits for the start page; later launches reach the link path.
TEST(SetupApplication, TakesTheLaunchLinkAndHandsLaterLaunchesOn) {
    auto shell = std::make_shared<testing::FakeShell>();
    shell->launch = {"/", {"ostrelka", "ostrelka://gorevler"}, {}};
    ASSERT_TRUE(setup_application(shell));
    EXPECT_EQ(shell->state().hedef.take(), web::panel_root_address() + "/gorevler");
    auto main = shell->fake_window("main");
    EXPECT_TRUE(main->calls.empty());

    ASSERT_TRUE(shell->later_launch_handler);
    shell->later_launch_handler({"/", {"ostrelka", "ostrelka://takvim"}, {}});
    EXPECT_EQ(shell->state().hedef.take(), web::panel_root_address() + "/takvim");
    EXPECT_EQ(main->calls.size(), 3u) << "brought forward once: shown, unminimized, focused";
}

TEST(SetupApplication, FailsWhenTheMainWindowCannotBeMade) {
    auto shell = std::make_shared<testing::FakeShell>();
    shell->fail_window_creation = true;
    auto status = setup_application(shell);
    EXPECT_FALSE(status);
    EXPECT_EQ(status.message(), "window creation failed");
}

TEST(SetupApplication, InstallsTheMenuWithAHandlerThatActsOnTheWindows) {
    auto shell = std::make_shared<testing::FakeShell>();
    ASSERT_TRUE(setup_application(shell));
    ASSERT_TRUE(shell->installed_menu);
    EXPECT_EQ(shell->installed_menu->submenus.size(), 6u);
    ASSERT_TRUE(shell->menu_handler);
    shell->menu_handler("git:/gorevler");
    EXPECT_EQ(shell->fake_window("main")->calls,
              (std::vector<std::string>{"navigate " + web::panel_root_address() + "/gorevler",
                                        "show", "focus"}));
}

TEST(SetupApplication, StopsBeforeAnyWindowWhenTheMenuCannotBeInstalled) {
    auto shell = std::make_shared<testing::FakeShell>();
    shell->fail_menu = true;
    auto status = setup_application(shell);
    EXPECT_FALSE(status);
    EXPECT_EQ(status.message(), "menu failed");
    EXPECT_TRUE(shell->specs.empty());
    EXPECT_FALSE(shell->menu_handler);
}

TEST(BuildConfiguration, CarriesTheCompiledInUpdaterSettings) {
    auto configuration = build_configuration();
    ASSERT_TRUE(configuration) << configuration.error().message;
    EXPECT_EQ(configuration->updater.endpoints.size(), 2u);
}

}  // namespace
}  // namespace ostrelka
