#include "update/debian_package.h"

#include <gtest/gtest.h>

#include <fstream>

#include "fixtures.h"
#include "support/scratch_folder.h"
#include "update/debian_control.h"

namespace ostrelka::update {
namespace {

TEST(DebianControl, ReadsAFieldOfTheFirstParagraph) {
    const struct {
        const char* what;
        const char* control;
        std::optional<std::string> version;
    } cases[] = {
        {"plain", "Package: ostrelka\nVersion: 2.6.0\nArchitecture: amd64\n", "2.6.0"},
        {"name in any case, blanks around", "package: o\nVERSION:\t 2.6.0 \r\n", "2.6.0"},
        {"the first of two", "Version: 2.6.0\nVersion: 9.0.0\n", "2.6.0"},
        {"continued", "Version: 2.6.0\n more\nPackage: o\n", "2.6.0\nmore"},
        {"only the first paragraph", "Package: o\n\nVersion: 9.0.0\n", std::nullopt},
        {"blank lines before it", "\n\nVersion: 2.6.0", "2.6.0"},
        {"a longer name", "Versions: 9.0.0\nVersion: 2.6.0\n", "2.6.0"},
        {"a continuation of another field", "Description: x\n Version: 9.0.0\n", std::nullopt},
        {"a comment", "# Version: 9.0.0\nVersion: 2.6.0\n", "2.6.0"},
        {"no colon", "Version 9.0.0\n", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(debian_control_field(c.control, "Version"), c.version) << c.what;
    }
}

TEST(DebianPackage, ReadsTheVersionFromTheControlMember) {
    // Made by dpkg-deb with its control member in xz, gzip and zstd.
    EXPECT_EQ(*read_debian_package_version(testing::fixture_path("package.deb")), "2.6.0");
    EXPECT_EQ(*read_debian_package_version(testing::fixture_path("older.deb")), "2.4.0");
    EXPECT_EQ(*read_debian_package_version(testing::fixture_path("zstd-dev.deb")),
              "2.6.0~dev+deb12");
}

TEST(DebianPackage, RefusesWhatIsNoReadablePackage) {
    ostrelka::testing::ScratchFolder scratch{"debian-package"};
    const auto write = [&](const std::string& name, const std::string& bytes) {
        const auto path = scratch.path() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    };
    const auto package = testing::read_fixture("package.deb");
    const std::string prefix = "the package's control file could not be read: ";
    const struct {
        const char* what;
        std::filesystem::path file;
        std::string failure_start;
    } cases[] = {
        {"missing", scratch.path() / "missing.deb", prefix},
        {"no archive", write("text.deb", "Version: 2.6.0\n"), prefix},
        {"no control member", write("other.deb", testing::read_fixture("other.deb")), prefix},
        {"cut in its control member", write("cut.deb", package.substr(0, 200)), prefix},
    };
    for (const auto& c : cases) {
        auto version = read_debian_package_version(c.file);
        ASSERT_FALSE(version.ok()) << c.what;
        EXPECT_TRUE(version.error().message.starts_with(c.failure_start))
            << c.what << ": " << version.error().message;
    }
}

}  // namespace
}  // namespace ostrelka::update
