#include "web/navigation_policy.h"

#include <gtest/gtest.h>

#include <chrono>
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

constexpr NavigationSource kPanelMainFrame{true, true};
constexpr NavigationSource kOtherMainFrame{true, false};
constexpr NavigationSource kFrameOfPanelPage{false, true};
constexpr NavigationSource kFrameOfOtherPage{false, false};
constexpr NewWindowSource kPanelScript{true, false};

class PolicyTest : public ::testing::Test {
  protected:
    std::shared_ptr<testing::FakeShell> shell = std::make_shared<testing::FakeShell>();
};

TEST_F(PolicyTest, SignInHostIsCancelledAndTheProfilePageOpensOutsideOncePerPause) {
    for (const char* target :
         {"https://accounts.google.com/signin", "http://accounts.google.com:8080/x"}) {
        SCOPED_TRACE(target);
        shell = std::make_shared<testing::FakeShell>();
        EXPECT_EQ(decide_navigation(shell, parse(target), kOtherMainFrame),
                  NavigationDecision::cancel);
        EXPECT_EQ(shell->opened, std::vector<std::string>{profile_page_address()});
        // A page that goes there again and again gets the browser once.
        EXPECT_EQ(decide_navigation(shell, parse(target), kPanelMainFrame),
                  NavigationDecision::cancel);
        EXPECT_EQ(shell->opened.size(), 1U);
    }
}

TEST(Pace, AdmitsOncePerPause) {
    using namespace std::chrono_literals;
    Pace pace(10s);
    const auto start = std::chrono::steady_clock::time_point{} + 1h;
    EXPECT_TRUE(pace.admit(start));
    EXPECT_FALSE(pace.admit(start));
    EXPECT_FALSE(pace.admit(start + 9999ms));
    EXPECT_TRUE(pace.admit(start + 10s));
    EXPECT_FALSE(pace.admit(start + 15s)) << "the pause starts again at the last admission";
    EXPECT_TRUE(pace.admit(start + 20s));
}

TEST_F(PolicyTest, WebNavigationsProceedInEveryFrame) {
    for (const std::string& target :
         {panel_start_address(), std::string("https://example.org/"),
          std::string("http://example.org/"), std::string("https://mail.google.com/"),
          std::string("about:blank"), std::string("about:srcdoc"), std::string("data:text/html,x"),
          std::string("blob:https://example.org/5b1c"), testing::kStartPageAddress}) {
        for (const auto& source :
             {kPanelMainFrame, kOtherMainFrame, kFrameOfPanelPage, kFrameOfOtherPage}) {
            SCOPED_TRACE(target);
            EXPECT_EQ(decide_navigation(shell, parse(target), source), NavigationDecision::proceed);
        }
    }
    // A frame may show the sign-in host; only a window's main frame is sent to the browser.
    EXPECT_EQ(decide_navigation(shell, parse("https://accounts.google.com/"), kFrameOfPanelPage),
              NavigationDecision::proceed);
    EXPECT_TRUE(shell->opened.empty());
}

TEST_F(PolicyTest, OnlyMailtoAndTelFromAPanelPagesMainFrameReachTheDesktop) {
    struct Case {
        const char* target;
        NavigationSource source;
        NavigationDecision decision;
    };
    const auto proceed = NavigationDecision::proceed;
    const auto cancel = NavigationDecision::cancel;
    const Case cases[] = {
        {"mailto:destek@example.org", kPanelMainFrame, proceed},
        {"tel:+902120000000", kPanelMainFrame, proceed},
        {"mailto:destek@example.org", kOtherMainFrame, cancel},
        {"mailto:destek@example.org", kFrameOfPanelPage, cancel},
        {"tel:+902120000000", kFrameOfOtherPage, cancel},
        {"smb://sunucu/paylasim", kPanelMainFrame, cancel},
        {"smb://sunucu/paylasim", kFrameOfPanelPage, cancel},
        {"smb://sunucu/paylasim", kOtherMainFrame, cancel},
        {"sftp://sunucu/", kPanelMainFrame, cancel},
        {"apt:sl", kOtherMainFrame, cancel},
        {"ostrelka://gorevler", kPanelMainFrame, cancel},
        {"ftp://example.org/", kPanelMainFrame, cancel},
        {"javascript:alert(1)", kFrameOfOtherPage, cancel},
        // No window or frame ever shows a file, whose page could read other files.
        {"file:///etc/passwd", kPanelMainFrame, cancel},
        {"file:///home/u/rapor.html", kOtherMainFrame, cancel},
        {"file:///home/u/rapor.html", kFrameOfPanelPage, cancel},
        {"filesystem:https://example.org/temporary/x", kOtherMainFrame, cancel},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decide_navigation(shell, parse(c.target), c.source), c.decision)
            << c.target << " main frame " << c.source.main_frame << " panel "
            << c.source.panel_page;
    }
    EXPECT_TRUE(shell->opened.empty()) << "the engine passes on what proceeds, after a click";
}

TEST_F(PolicyTest, ANewWindowFromOtherContentNeedsTheUsersGesture) {
    const auto panel_page = parse(panel_root_address() + "/gorevler");
    const auto foreign = parse("https://example.org/");
    handle_new_window_request(shell, panel_page, NewWindowSource{false, false});
    handle_new_window_request(shell, foreign, NewWindowSource{false, false});
    EXPECT_TRUE(shell->tasks.empty());
    EXPECT_TRUE(shell->opened.empty());

    handle_new_window_request(shell, panel_page, NewWindowSource{false, true});
    handle_new_window_request(shell, foreign, NewWindowSource{false, true});
    EXPECT_EQ(shell->tasks.size(), 1U);
    EXPECT_EQ(shell->opened, std::vector<std::string>{"https://example.org/"});
}

TEST(DownloadAdmission, OtherContentGetsOneWithoutTheUserThenOnePerGesture) {
    struct Case {
        DownloadSource source;
        bool admitted;
    };
    const Case cases[] = {
        {{true, false, 0}, true},    {{true, false, 7}, true}, {{false, false, 0}, true},
        {{false, false, 1}, false},  {{false, true, 1}, true}, {{false, true, 40}, true},
        {{false, false, 40}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(may_start_download(c.source), c.admitted)
            << "panel " << c.source.panel_page << " gesture " << c.source.user_gesture
            << " earlier " << c.source.earlier_downloads;
    }
}

TEST_F(PolicyTest, PanelPageOpensANewWindowOnlyThroughTheRuntime) {
    const auto address = parse(panel_root_address() + "/gorevler?x=1");
    handle_new_window_request(shell, address, kPanelScript);
    EXPECT_TRUE(shell->specs.empty()) << "the window must not be made inside the callback";

    shell->run_pending_tasks();
    ASSERT_NE(shell->find_window("p-1"), nullptr);
    EXPECT_EQ(std::get<url::Url>(shell->specs.at(0).content), address);
    EXPECT_TRUE(shell->opened.empty());
}

TEST_F(PolicyTest, AFailedNewWindowIsSilent) {
    shell->fail_window_creation = true;
    handle_new_window_request(shell, parse(panel_start_address()), kPanelScript);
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
        handle_new_window_request(shell, parse(c.requested), kPanelScript);
        EXPECT_EQ(shell->opened, c.opened);
        EXPECT_TRUE(shell->tasks.empty());
    }
}

}  // namespace
}  // namespace ostrelka::web
