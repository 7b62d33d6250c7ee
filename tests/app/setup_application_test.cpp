#include "app/setup_application.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/configuration.h"
#include "fake_shell.h"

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

TEST(SetupApplication, FailsWhenTheMainWindowCannotBeMade) {
    auto shell = std::make_shared<testing::FakeShell>();
    shell->fail_window_creation = true;
    auto status = setup_application(shell);
    EXPECT_FALSE(status);
    EXPECT_EQ(status.message(), "window creation failed");
}

TEST(BuildConfiguration, CarriesTheCompiledInUpdaterSettings) {
    auto configuration = build_configuration();
    ASSERT_TRUE(configuration) << configuration.error().message;
    EXPECT_EQ(configuration->updater.endpoints.size(), 2u);
}

}  // namespace
}  // namespace ostrelka
