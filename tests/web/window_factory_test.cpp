#include "web/window_factory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fake_shell.h"
#include "web/panel_address.h"

namespace ostrelka::web {
namespace {

url::Url parse(const std::string& text) {
    return *url::Url::parse(text);
}

TEST(BuildWindow, EveryWindowGetsTheFixedLookAndBothPolicies) {
    auto shell = std::make_shared<testing::FakeShell>();
    ASSERT_TRUE(build_window(shell, "main", LocalAsset{"index.html"}));
    ASSERT_TRUE(open_panel_window(shell, parse(panel_start_address())));

    ASSERT_EQ(shell->specs.size(), 2u);
    for (const auto& spec : shell->specs) {
        EXPECT_EQ(spec.title, "Ostrelka");
        EXPECT_EQ(spec.inner_width, 1360);
        EXPECT_EQ(spec.inner_height, 860);
        EXPECT_EQ(spec.min_inner_width, 960);
        EXPECT_EQ(spec.min_inner_height, 640);
        EXPECT_TRUE(spec.centred);
        EXPECT_TRUE(spec.on_navigation);
        EXPECT_TRUE(spec.on_new_window);
    }
    EXPECT_EQ(std::get<LocalAsset>(shell->specs[0].content).name, "index.html");
    EXPECT_EQ(std::get<url::Url>(shell->specs[1].content).href(), panel_start_address());
}

TEST(BuildWindow, PassesTheShellErrorBack) {
    auto shell = std::make_shared<testing::FakeShell>();
    shell->fail_window_creation = true;
    auto window = build_window(shell, "main", LocalAsset{"index.html"});
    ASSERT_FALSE(window);
    EXPECT_EQ(window.error().message, "window creation failed");
}

TEST(OpenPanelWindow, LabelsCountUpAndAFailedWindowUsesItsNumber) {
    auto shell = std::make_shared<testing::FakeShell>();
    const auto address = parse(panel_start_address());

    EXPECT_EQ((*open_panel_window(shell, address))->label(), "p-1");
    shell->fail_window_creation = true;
    EXPECT_FALSE(open_panel_window(shell, address));
    shell->fail_window_creation = false;
    shell->remove_window("p-1");  // closing a window does not free its label
    EXPECT_EQ((*open_panel_window(shell, address))->label(), "p-3");
}

TEST(OpenPanelWindow, ConcurrentCallersGetDistinctLabels) {
    auto shell = std::make_shared<testing::FakeShell>();
    const auto address = parse(panel_start_address());
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            for (int j = 0; j < 25; ++j) (void)open_panel_window(shell, address);
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(shell->windows().size(), 200u);
    EXPECT_NE(shell->find_window("p-200"), nullptr);
}

}  // namespace
}  // namespace ostrelka::web
