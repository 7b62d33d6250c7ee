#include "web/navigation_policy.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fake_shell.h"
#include "support/panel.h"
#include "web/panel_address.h"
#include "web/window_factory.h"

namespace ostrelka::web {
namespace {

url::Url parse(const std::string& text) {
    return *url::Url::parse(text);
}

class PolicyTest : public ::testing::Test {
  protected:
    std::shared_ptr<testing::FakeShell> shell = std::make_shared<testing::FakeShell>();
};

TEST_F(PolicyTest, SignInHostIsCancelledAndTheProfilePageOpensOutside) {
    for (const char* target :
         {"https://accounts.google.com/signin", "http://accounts.google.com:8080/x"}) {
        SCOPED_TRACE(target);
        shell->opened.clear();
        EXPECT_EQ(decide_navigation(shell, parse(target)), NavigationDecision::cancel);
        EXPECT_EQ(shell->opened, std::vector<std::string>{profile_page_address()});
    }
}

TEST_F(PolicyTest, EveryOtherNavigationProceedsQuietly) {
    for (const std::string& target :
         {panel_start_address(), std::string("https://example.org/"),
          std::string("https://mail.google.com/"), std::string("about:blank")}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(decide_navigation(shell, parse(target)), NavigationDecision::proceed);
    }
    EXPECT_TRUE(shell->opened.empty());
}

TEST_F(PolicyTest, PanelPageOpensANewWindowOnlyThroughTheRuntime) {
    const auto address = parse(panel_root_address() + "/gorevler?x=1");
    handle_new_window_request(shell, address);
    EXPECT_TRUE(shell->specs.empty()) << "the window must not be made inside the callback";

    shell->run_pending_tasks();
    ASSERT_NE(shell->find_window("p-1"), nullptr);
    EXPECT_EQ(std::get<url::Url>(shell->specs.at(0).content), address);
    EXPECT_TRUE(shell->opened.empty());
}

TEST_F(PolicyTest, AFailedNewWindowIsSilent) {
    shell->fail_window_creation = true;
    handle_new_window_request(shell, parse(panel_start_address()));
    shell->run_pending_tasks();
    EXPECT_TRUE(shell->windows().empty());
    EXPECT_TRUE(shell->opened.empty());
}

TEST_F(PolicyTest, ForeignAddressesGoToTheDesktopOrNowhere) {
    struct Case {
        std::string requested;
        std::vector<std::string> opened;
    };
    const std::vector<Case> cases = {
        {"https://example.org/a", {"https://example.org/a"}},
        {"HTTP://" + testing::kPanelHost + "/panel", {"http://" + testing::kPanelHost + "/panel"}},
        {"mailto:destek@example.org", {"mailto:destek@example.org"}},
        {"about:blank", {}},
        {"data:text/html,hi", {}},
        {"blob:https://" + testing::kPanelHost + "/5b1c", {}},
        {"javascript:alert(1)", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        shell->opened.clear();
        handle_new_window_request(shell, parse(c.requested));
        EXPECT_EQ(shell->opened, c.opened);
        EXPECT_TRUE(shell->tasks.empty());
    }
}

}  // namespace
}  // namespace ostrelka::web
