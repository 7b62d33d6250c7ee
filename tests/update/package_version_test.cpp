#include "update/package_version.h"

#include <gtest/gtest.h>

namespace ostrelka::update {
namespace {

using version::SemanticVersion;

TEST(PackageVersion, StandsForTheProgramsSemanticVersion) {
    const struct {
        const char* package;
        const char* program;  // or the failure
    } cases[] = {
        {"2.5.0", "2.5.0"},
        {"2.5.0~dev", "2.5.0"},
        {"2.6.0+deb12", "2.6.0"},
        {"2.6.0+deb13", "2.6.0"},
        {"2.6.0~dev+deb12", "2.6.0"},
        {"v2.6.0", "2.6.0"},
        {"2.6.0-rc.1+deb12", "2.6.0-rc.1"},
        // Other build metadata is the version's own, so no announced release matches it.
        {"2.6.0+build.7", "2.6.0+build.7"},
        {"2.6.0+deb", "2.6.0+deb"},
        {"2.6.0+deb12~dev", "2.6.0+deb12"},
        {"1:2.6.0", "the package's version 1:2.6.0 is not a version of this program"},
        {"2.6.0-1", "2.6.0-1"},
        {"", "the package's version  is not a version of this program"},
    };
    for (const auto& c : cases) {
        auto program = program_version_of_package(c.package);
        EXPECT_EQ(program ? program->to_string() : program.error().message, c.program) << c.package;
    }
}

TEST(PackageVersion, MustBeTheAnnouncedOneAndNewerThanTheRunningOne) {
    const auto v = [](const char* text) { return *SemanticVersion::parse(text); };
    EXPECT_TRUE(check_package_version(v("2.6.0"), v("2.6.0"), v("2.5.0")).ok());
    EXPECT_EQ(check_package_version(v("2.4.0"), v("9.0.0"), v("2.5.0")).message(),
              "the package carries version 2.4.0, not the announced 9.0.0");
    EXPECT_EQ(check_package_version(v("2.6.0"), v("2.6.0+build.1"), v("2.5.0")).message(),
              "the package carries version 2.6.0, not the announced 2.6.0+build.1");
    EXPECT_EQ(check_package_version(v("2.5.0"), v("2.5.0"), v("2.5.0")).message(),
              "the package carries version 2.5.0, which is not newer than the running 2.5.0");
}

}  // namespace
}  // namespace ostrelka::update
