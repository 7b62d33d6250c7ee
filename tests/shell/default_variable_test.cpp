// A variable set for the making of the application object must neither outlive it (programs
// started later would inherit it) nor override what the user gave.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "shell/common/default_variable.h"

namespace ostrelka::shell {
namespace {

constexpr char kName[] = "OSTRELKA_TEST_DEFAULT_VARIABLE";

std::string value_now() {
    const char* value = std::getenv(kName);
    return value == nullptr ? "<unset>" : value;
}

TEST(DefaultVariable, HoldsItsValueOnlyWhileItLives) {
    unsetenv(kName);
    {
        const DefaultVariable variable(kName, "none");
        EXPECT_EQ(value_now(), "none");
    }
    EXPECT_EQ(value_now(), "<unset>");
    {
        const DefaultVariable nothing(kName, nullptr);
        EXPECT_EQ(value_now(), "<unset>");
    }
}

TEST(DefaultVariable, LeavesTheUsersOwnValue) {
    setenv(kName, "glx", /*overwrite=*/1);
    {
        const DefaultVariable variable(kName, "none");
        EXPECT_EQ(value_now(), "glx");
    }
    EXPECT_EQ(value_now(), "glx");
    unsetenv(kName);
}

}  // namespace
}  // namespace ostrelka::shell
