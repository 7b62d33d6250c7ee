#include "update/package_installer_handoff.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include "support/scratch_folder.h"

namespace ostrelka::update {
namespace {

namespace fs = std::filesystem;

// Puts a stand-in xdg-open, when given, alone on PATH for the test.
class PackageInstallerHandOff : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_path_ = std::getenv("PATH");
        ::setenv("PATH", folder_.c_str(), 1);
    }
    void TearDown() override { ::setenv("PATH", saved_path_.c_str(), 1); }

    void install_opener(const std::string& body) {
        const auto opener = folder_ / "xdg-open";
        std::ofstream(opener) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(opener, fs::perms::owner_all);
    }
    std::string recorded() {
        std::ifstream in(folder_ / "opened");
        std::string line;
        std::getline(in, line);
        return line;
    }

    ostrelka::testing::ScratchFolder scratch_{"handoff"};
    const fs::path folder_ = scratch_.path();
    std::string saved_path_;
};

TEST_F(PackageInstallerHandOff, GivesThePackagePathToTheOpener) {
    install_opener("printf '%s|%s' \"$#\" \"$1\" > '" + (folder_ / "opened").string() + "'");
    const auto status = hand_to_package_installer("/tmp/x y/Ostrelka-2.6.0-installer.deb");
    ASSERT_TRUE(status.ok()) << status.message();
    EXPECT_EQ(recorded(), "1|/tmp/x y/Ostrelka-2.6.0-installer.deb");
}

TEST_F(PackageInstallerHandOff, ReportsAnOpenerThatCannotOpenIt) {
    install_opener("exit 3");
    EXPECT_EQ(hand_to_package_installer("/tmp/p.deb").message(),
              "xdg-open could not open the installer (exit status 3)");
}

TEST_F(PackageInstallerHandOff, ReportsAMissingOpener) {
    EXPECT_EQ(hand_to_package_installer("/tmp/p.deb").message(),
              "xdg-open could not be started: No such file or directory");
}

}  // namespace
}  // namespace ostrelka::update
