// The run's end: only a run that was set up does the orderly exit work. Each case starts the real
// shell with window placement as a lifecycle hook, on the offscreen platform, in a throwaway config
// folder.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "shell/startup/application.h"
#include "shell/startup/lifecycle_hooks.h"
#include "support/scratch_folder.h"

namespace ostrelka::shell {
namespace {

namespace fs = std::filesystem;

constexpr char kUnreadableFile[] = "{ not a placement file";

class ApplicationEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(placement_file_.parent_path());
        std::ofstream(placement_file_, std::ios::binary) << kUnreadableFile;
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (::geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    }

    // Runs the shell with this setup sequence and answers its exit status.
    int run_with(SetupSequence setup) {
        static char name[] = "ostrelka";
        static char* arguments[] = {name, nullptr};
        Application application(1, arguments);
        application.register_lifecycle_hook(make_window_placement_hook());
        application.install_setup(std::move(setup));
        EXPECT_TRUE(application.build());
        return application.run();
    }

    std::string placement_text() const {
        std::ifstream file(placement_file_, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }

    ostrelka::testing::ScratchFolder scratch_{"ostrelka-app"};
    const fs::path folder_ = scratch_.path();
    const fs::path placement_file_ = folder_ / "com.dorvane.ostrelka" / ".window-state.json";
};

TEST_F(ApplicationEnd, AFailedSetupLeavesThePlacementFileAsItWas) {
    const int status = run_with([](const ShellContext&) { return Status(Error{"no menu"}); });
    EXPECT_NE(status, 0);
    EXPECT_EQ(placement_text(), kUnreadableFile);
}

// The same fixture notices a rewrite: an orderly end replaces the unreadable file.
TEST_F(ApplicationEnd, AnOrderlyEndRewritesThePlacementFile) {
    const int status = run_with([](const ShellContext&) {
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        return Status::success();
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(placement_text(), "{}");
}

}  // namespace
}  // namespace ostrelka::shell
