#include "update/update_flow.h"

#include <gtest/gtest.h>

#include "common/build_config.h"
#include "fixtures.h"
#include "https_test_server.h"
#include "support/scratch_folder.h"
#include "update/platform_keys.h"

namespace ostrelka::update {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::fixture_base64;
using testing::HttpsTestServer;

class UpdateFlow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { server_ = new HttpsTestServer(); }
    static void TearDownTestSuite() { delete server_; }

    // The manifest of 2.6.0 for this build's platform, its package at /p.
    static json manifest(const std::string& signature_fixture,
                         const std::string& platform = this_build_platform_keys().back(),
                         const std::string& version = "2.6.0") {
        return {
            {"version", version},
            {"platforms",
             {{platform,
               {{"url", server_->url("/p")}, {"signature", fixture_base64(signature_fixture)}}}}}};
    }
    static json ok(const json& body) { return {{"status", 200}, {"body", body.dump()}}; }
    static json file(const std::string& fixture) {
        return {{"status", 200}, {"body_file", testing::fixture_path(fixture)}};
    }

    std::string run(Expected<UpdaterSettings> settings) {
        UpdateFlowInputs inputs{std::move(settings),
                                server_->ca_file(),
                                std::nullopt,
                                temp_,
                                1 << 20,
                                [this](const fs::path& package) -> Expected<Installation> {
                                    handed_off_.push_back(package);
                                    return install_or_hand_off(package, package_manager_,
                                                               default_handler_);
                                },
                                &gate_,
                                start_transfer_};
        const auto result = run_update_flow(
            inputs, [this] { ++ended_; },
            [this] {
                ++restarted_;
                return restart_();
            });
        switch (result.outcome) {
            case UpdateOutcome::no_update:
                return "no update";
            case UpdateOutcome::installed:
                return "installed";
            case UpdateOutcome::restart_declined:
                return "installed, restart declined";
            case UpdateOutcome::handed_to_installer:
                return "installer started";
            case UpdateOutcome::install_under_way:
                return "install under way";
            case UpdateOutcome::preparation_failed:
                return "preparation: " + result.failure;
            case UpdateOutcome::check_failed:
                return "check: " + result.failure;
            case UpdateOutcome::download_failed:
                return "download: " + result.failure;
            case UpdateOutcome::install_failed:
                return "install: " + result.failure;
        }
        return "?";
    }
    std::string run() {
        return run(make_updater_settings({server_->url("/a"), server_->url("/b")},
                                         fixture_base64("trusted.pub")));
    }

    static HttpsTestServer* server_;
    ostrelka::testing::ScratchFolder scratch_{"update-flow"};
    const fs::path temp_ = scratch_.path();
    std::vector<fs::path> handed_off_;
    PackageManager package_manager_ = [](const fs::path&) { return PackageInstallAnswer{}; };
    DefaultHandler default_handler_ = [](const fs::path&) { return Status{}; };
    InstallGate gate_;
    std::function<std::unique_ptr<TransferProgress>()> start_transfer_;
    int ended_ = 0;
    int restarted_ = 0;
    std::function<bool()> restart_ = [] { return true; };  // whether the restart goes ahead
};
HttpsTestServer* UpdateFlow::server_ = nullptr;

TEST_F(UpdateFlow, NamesTheStepThatFailed) {
    std::string candidates;
    for (const auto& key : this_build_platform_keys()) {
        candidates += (candidates.empty() ? "\"" : ", \"") + key + "\"";
    }
    const struct {
        const char* what;
        json routes;
        std::string outcome;
    } cases[] = {
        {"204", {{"/a", {{"status", 204}}}}, "no update"},
        {"the running version",
         {{"/a", ok({{"version", build_config::kVersion}, {"platforms", json::object()}})}},
         "no update"},
        {"no entry for this platform",
         {{"/a", ok(manifest("package.deb.legacy.minisig", "darwin-aarch64"))}},
         "check: None of the fallback platforms `[" + candidates +
             "]` were found in the response `platforms` object"},
        {"download 404",
         {{"/a", ok(manifest("package.deb.legacy.minisig"))}},
         "download: Download request failed with status: 404 Not Found"},
        {"tampered package",
         {{"/a", ok(manifest("package.deb.legacy.minisig"))}, {"/p", file("other.deb")}},
         "download: The signature verification failed"},
        {"another key",
         {{"/a", ok(manifest("package.deb.other-key.minisig"))}, {"/p", file("package.deb")}},
         "download: The signature was created with a different key than the one "
         "provided"},
        {"an older package, correctly signed, announced as newer",
         {{"/a", ok(manifest("older.deb.minisig", this_build_platform_keys().back(), "9.0.0"))},
          {"/p", file("older.deb")}},
         "download: the package carries version 2.4.0, not the announced 9.0.0"},
        {"not installable here",
         {{"/a", ok(manifest("installer.exe.minisig"))}, {"/p", file("installer.exe")}},
         "install: invalid updater binary format"},
    };
    for (const auto& c : cases) {
        server_->serve(c.routes);
        EXPECT_EQ(run(), c.outcome) << c.what;
        EXPECT_TRUE(fs::is_empty(temp_)) << c.what << ": nothing is left in the temporary folder";
    }
    EXPECT_TRUE(handed_off_.empty());
    EXPECT_EQ(ended_, 0);
    EXPECT_FALSE(gate_.busy());
}

TEST_F(UpdateFlow, APackageManagerInstallsAndTheProgramRestarts) {
    server_->serve(
        {{"/a", ok(manifest("package.deb.prehashed.minisig"))}, {"/p", file("package.deb")}});
    int handler_calls = 0;
    default_handler_ = [&](const fs::path&) {
        ++handler_calls;
        return Status{};
    };
    package_manager_ = [](const fs::path&) {
        return PackageInstallAnswer{PackageInstallAnswer::Result::installed, {}};
    };
    bool removed_before_the_restart = false;
    restart_ = [&] {
        removed_before_the_restart = fs::is_empty(temp_);
        return false;  // the user stays on a page
    };
    EXPECT_EQ(run(), "installed, restart declined");
    EXPECT_EQ(restarted_, 1);
    EXPECT_TRUE(removed_before_the_restart);
    EXPECT_EQ(ended_, 0);
    EXPECT_EQ(handler_calls, 0);
    // A later run asks for the restart again, without asking any endpoint or installing anew.
    const auto requests = server_->requests().size();
    restart_ = [] { return true; };
    EXPECT_EQ(run(), "installed");
    EXPECT_EQ(restarted_, 2);
    EXPECT_EQ(server_->requests().size(), requests);
    EXPECT_EQ(handed_off_.size(), 1u);
}

TEST_F(UpdateFlow, AFailedInstallationIsAnInstallFailureAndTheProgramGoesOn) {
    server_->serve(
        {{"/a", ok(manifest("package.deb.prehashed.minisig"))}, {"/p", file("package.deb")}});
    const struct {
        const char* what;
        PackageInstallAnswer answer;
        Status handler;
        std::string outcome;
    } cases[] = {
        {"package manager failed",
         {PackageInstallAnswer::Result::failed, "Failed to obtain authentication."},
         {},
         "install: Failed to obtain authentication."},
        {"no package manager, handler failed",
         {},
         Error{"xdg-open ended abnormally"},
         "install: xdg-open ended abnormally"},
    };
    for (const auto& c : cases) {
        package_manager_ = [&](const fs::path&) { return c.answer; };
        default_handler_ = [&](const fs::path&) { return c.handler; };
        EXPECT_EQ(run(), c.outcome) << c.what;
        EXPECT_FALSE(gate_.busy()) << c.what << ": a later run may install";
        EXPECT_TRUE(fs::is_empty(temp_)) << c.what << ": the package is removed";
    }
    EXPECT_EQ(handed_off_.size(), 2u);
    EXPECT_EQ(ended_ + restarted_, 0);
}

TEST_F(UpdateFlow, ARunWhileAnotherInstallsDoesNothing) {
    server_->serve(
        {{"/a", ok(manifest("package.deb.prehashed.minisig"))}, {"/p", file("package.deb")}});
    std::string second;
    std::size_t requests_before_second = 0;
    package_manager_ = [&](const fs::path&) {
        requests_before_second = server_->requests().size();
        second = run();
        return PackageInstallAnswer{PackageInstallAnswer::Result::failed, "cancelled"};
    };
    EXPECT_EQ(run(), "install: cancelled");
    EXPECT_EQ(second, "install under way");
    EXPECT_EQ(server_->requests().size(), requests_before_second) << "it asked no endpoint";
    EXPECT_EQ(handed_off_.size(), 1u);
}

TEST_F(UpdateFlow, ANewerSignedPackageIsHandedOverAndTheProcessEnded) {
    server_->serve({{"/a", {{"status", 503}}},
                    {"/b", ok(manifest("package.deb.version-2.6.0.minisig"))},
                    {"/p", file("package.deb")}});
    EXPECT_EQ(run(), "installer started");
    ASSERT_EQ(handed_off_.size(), 1u);
    EXPECT_EQ(handed_off_[0].filename(), "Ostrelka-2.6.0-installer.deb");
    EXPECT_EQ(ended_, 1);
}

// Logs its end; keeps its last report and checks that reports never go back.
class RecordedTransfer final : public TransferProgress {
  public:
    RecordedTransfer(std::vector<std::string>& log, std::string& last_report)
        : log_(log), last_report_(last_report) {}
    ~RecordedTransfer() override { log_.push_back("ended"); }
    void update(std::uint64_t received, std::optional<std::uint64_t> total) override {
        EXPECT_GE(received, received_);
        received_ = received;
        last_report_ =
            std::to_string(received) + " of " + (total ? std::to_string(*total) : std::string("?"));
    }

  private:
    std::vector<std::string>& log_;
    std::string& last_report_;
    std::uint64_t received_ = 0;
};

TEST_F(UpdateFlow, OnlyThePackageDownloadIsATransferAndItEndsBeforeTheInstallation) {
    std::vector<std::string> log;
    std::string last_report;
    start_transfer_ = [&] {
        log.push_back("started");
        return std::make_unique<RecordedTransfer>(log, last_report);
    };
    package_manager_ = [&](const fs::path&) {
        log.push_back("install");
        return PackageInstallAnswer{PackageInstallAnswer::Result::failed, "cancelled"};
    };
    const auto size = std::to_string(fs::file_size(testing::fixture_path("package.deb")));

    server_->serve(
        {{"/a", ok(manifest("package.deb.prehashed.minisig"))}, {"/p", file("package.deb")}});
    EXPECT_EQ(run(), "install: cancelled");
    EXPECT_EQ(log, (std::vector<std::string>{"started", "ended", "install"}));
    EXPECT_EQ(last_report, size + " of " + size);

    log.clear();
    server_->serve({{"/a", ok(manifest("package.deb.prehashed.minisig"))}});
    EXPECT_EQ(run(), "download: Download request failed with status: 404 Not Found");
    EXPECT_EQ(log, (std::vector<std::string>{"started", "ended"}));

    log.clear();
    server_->serve({{"/a", {{"status", 204}}}});
    EXPECT_EQ(run(), "no update");
    EXPECT_TRUE(log.empty()) << "asking for the manifest is no transfer";
}

TEST_F(UpdateFlow, SettingsThatMakeNoUpdaterAreAPreparationFailure) {
    EXPECT_EQ(run(make_updater_settings({}, fixture_base64("trusted.pub"))),
              "preparation: Updater does not have any endpoints set.");
    auto insecure = make_updater_settings({"http://127.0.0.1/a"}, "key");
    ASSERT_FALSE(insecure.ok());
    EXPECT_EQ(run(insecure), "preparation: " + insecure.error().message);
}

}  // namespace
}  // namespace ostrelka::update
