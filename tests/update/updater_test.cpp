#include "update/updater.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "fixtures.h"
#include "https_test_server.h"
#include "support/scratch_folder.h"

namespace ostrelka::update {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::fixture_base64;
using testing::fixture_bytes;
using testing::HttpsTestServer;

class UpdaterOverHttps : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { server_ = new HttpsTestServer(); }
    static void TearDownTestSuite() { delete server_; }

    static json serve_json(const json& body, int status = 200) {
        return {{"status", status}, {"body", body.dump()}};
    }
    static json release_manifest(const std::string& version, const std::string& package_path,
                                 const std::string& signature_fixture) {
        return {{"version", version},
                {"platforms",
                 {{"linux-x86_64-deb",
                   {{"url", server_->url(package_path)},
                    {"signature", fixture_base64(signature_fixture)}}}}}};
    }
    static json serve_fixture(const std::string& name) {
        return {{"status", 200}, {"body_file", testing::fixture_path(name)}};
    }

    UpdaterConfig config(const std::vector<std::string>& endpoints) {
        UpdaterConfig made;
        for (const auto& endpoint : endpoints)
            made.settings.endpoints.push_back(*url::Url::parse(endpoint));
        made.settings.public_key = fixture_base64("trusted.pub");
        made.product_name = "Ostrelka";
        made.current_version = "2.5.0";
        made.platform_keys = {"linux-x86_64-deb", "linux-x86_64"};
        made.http = {"ostrelka-updater/2.5.0", server_->ca_file(), std::nullopt};
        made.temp_folder = temp_;
        made.extraction_limit = 1 << 20;
        made.hand_off = [this](const fs::path& package) -> Expected<Installation> {
            handed_off_.push_back(package);
            if (hand_off_fails_) return Error{"xdg-open could not be started: No such file"};
            return hand_off_answer_;
        };
        made.on_installer_started = [this] { ++installer_started_; };
        return made;
    }
    Updater prepare(const std::vector<std::string>& endpoints) {
        auto updater = Updater::prepare(config(endpoints));
        EXPECT_TRUE(updater.ok());
        return std::move(*updater);
    }
    std::string check_outcome(const std::vector<std::string>& endpoints) {
        auto release = prepare(endpoints).check();
        if (!release) return release.error().message;
        return *release ? "release " + (*release)->version.to_string() : "no update";
    }
    std::vector<std::string> requested_paths() {
        std::vector<std::string> paths;
        for (const auto& request : server_->requests()) paths.push_back(request["path"]);
        return paths;
    }
    Release release_of(const std::string& package_path, const std::string& signature_fixture,
                       const std::string& version = "2.6.0") {
        return Release{*version::SemanticVersion::parse(version), std::nullopt, std::nullopt,
                       *url::Url::parse(server_->url(package_path)),
                       fixture_base64(signature_fixture)};
    }
    // The package of `fixture`, downloaded as the flow would before installing it.
    Expected<DownloadedPackage> downloaded(const Updater& updater, const std::string& fixture,
                                           const std::string& signature) {
        server_->serve({{"/p", serve_fixture(fixture)}});
        return updater.download(release_of("/p", signature));
    }
    std::vector<fs::path> temp_entries() {
        std::vector<fs::path> entries;
        for (const auto& item : fs::directory_iterator(temp_)) entries.push_back(item.path());
        return entries;
    }

    static std::string closed_port_url() {
        // A port that was free a moment ago: nothing listens there.
        return "https://127.0.0.1:1/guncelleme.json";
    }

    static HttpsTestServer* server_;
    ostrelka::testing::ScratchFolder scratch_{"updater-temp"};
    const fs::path temp_ = scratch_.path();
    std::vector<fs::path> handed_off_;
    bool hand_off_fails_ = false;
    Installation hand_off_answer_ = Installation::handed_over;
    int installer_started_ = 0;
};
HttpsTestServer* UpdaterOverHttps::server_ = nullptr;

TEST_F(UpdaterOverHttps, PreparingNeedsAnEndpoint) {
    auto updater = Updater::prepare(config({}));
    ASSERT_FALSE(updater.ok());
    EXPECT_EQ(updater.error().message, "Updater does not have any endpoints set.");
}

TEST_F(UpdaterOverHttps, OnlyANewerVersionIsARelease) {
    const struct {
        const char* version;
        const char* outcome;
    } cases[] = {
        {"2.5.0", "no update"},
        {"2.4.9", "no update"},
        {"2.5.0-beta", "no update"},
        {"v2.6.0", "release 2.6.0"},
        {"2.5.1-rc.1", "release 2.5.1-rc.1"},
    };
    for (const auto& c : cases) {
        // Older and equal versions never fail for a missing platform.
        json manifest = {{"version", c.version}, {"platforms", json::object()}};
        if (std::string(c.outcome) != "no update") {
            manifest = release_manifest(c.version, "/p.deb", "package.deb.prehashed.minisig");
        }
        server_->serve({{"/a", serve_json(manifest)}});
        EXPECT_EQ(check_outcome({server_->url("/a")}), c.outcome) << c.version;
    }
}

TEST_F(UpdaterOverHttps, AsksEndpointsInOrderByTheirAnswers) {
    const auto valid =
        serve_json(release_manifest("2.6.0", "/p.deb", "package.deb.legacy.minisig"));
    const json no_version = serve_json({{"url", "https://e.test/p"}, {"signature", "s"}});
    const struct {
        const char* what;
        json first;
        json second;
        const char* outcome;
        std::vector<std::string> asked;
    } cases[] = {
        {"204 ends the check", {{"status", 204}}, valid, "no update", {"/a"}},
        {"500 then 404",
         {{"status", 500}},
         {{"status", 404}},
         "Could not fetch a valid release JSON from the remote",
         {"/a", "/b"}},
        {"a body that is not JSON ends at once",
         {{"status", 200}, {"body", "<html>"}},
         valid,
         "[json.exception.parse_error.101] parse error at line 1, column 1: syntax error while "
         "parsing value - invalid literal; last read: '<'",
         {"/a"}},
        {"an unreadable manifest is passed over", no_version, valid, "release 2.6.0", {"/a", "/b"}},
        {"only unreadable manifests",
         no_version,
         {{"status", 404}},
         "missing field `version`",
         {"/a", "/b"}},
        {"a 3xx without location is skipped",
         {{"status", 302}},
         valid,
         "release 2.6.0",
         {"/a", "/b"}},
    };
    for (const auto& c : cases) {
        server_->serve({{"/a", c.first}, {"/b", c.second}});
        EXPECT_EQ(check_outcome({server_->url("/a"), server_->url("/b")}), c.outcome) << c.what;
        EXPECT_EQ(requested_paths(), c.asked) << c.what;
    }
}

TEST_F(UpdaterOverHttps, ConnectionFailuresAreRememberedAndTheNextEndpointAsked) {
    server_->serve(
        {{"/b", serve_json(release_manifest("2.6.0", "/p.deb", "package.deb.legacy.minisig"))}});
    EXPECT_EQ(check_outcome({closed_port_url(), server_->url("/b")}), "release 2.6.0");

    server_->serve({{"/b", {{"status", 404}}}});
    const auto outcome = check_outcome({closed_port_url(), server_->url("/b")});
    EXPECT_TRUE(outcome.starts_with("Couldn't connect to server")) << outcome;
}

TEST_F(UpdaterOverHttps, SendsTheCheckHeadersAndVerifiesTheServer) {
    server_->serve({{"/a", {{"status", 204}}}});
    EXPECT_EQ(check_outcome({server_->url("/a")}), "no update");
    const auto requests = server_->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["accept"], "application/json");
    EXPECT_EQ(requests[0]["user_agent"], "ostrelka-updater/2.5.0");

    // Without the test CA the server is a stranger: the certificate check fails.
    auto untrusting = config({server_->url("/a")});
    untrusting.http.ca_file = "/etc/ssl/certs/ca-certificates.crt";
    auto release = Updater::prepare(std::move(untrusting))->check();
    ASSERT_FALSE(release.ok());
    EXPECT_NE(release.error().message.find("certificate"), std::string::npos)
        << release.error().message;
}

TEST_F(UpdaterOverHttps, TrustsAnExtraCaFileBesidesTheStore) {
    server_->serve({{"/a", {{"status", 204}}}});
    const std::string system_store = "/etc/ssl/certs/ca-certificates.crt";
    const std::string missing = (server_->folder() / "missing.pem").string();
    struct Case {
        std::string store, extra, outcome;
    };
    for (const auto& [store, extra, outcome] : std::vector<Case>{
             {system_store, server_->ca_file(), "no update"},
             {server_->ca_file(), system_store, "no update"},
             {system_store, missing, "certificate"},
         }) {
        auto trusting = config({server_->url("/a")});
        trusting.http.ca_file = store;
        trusting.http.extra_ca_file = extra;
        auto release = Updater::prepare(std::move(trusting))->check();
        const auto seen =
            release ? std::string(*release ? "release" : "no update") : release.error().message;
        EXPECT_NE(seen.find(outcome), std::string::npos) << store << " + " << extra << ": " << seen;
    }
}

TEST_F(UpdaterOverHttps, NeverFollowsARedirectToPlainHttp) {
    // A plain listener stands where the redirect points; it must never see a connection.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string plain = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x";

    server_->serve({{"/a", {{"status", 302}, {"headers", {{"Location", plain}}}}}});
    EXPECT_EQ(check_outcome({server_->url("/a")}),
              "Could not fetch a valid release JSON from the remote");
    EXPECT_LT(::accept(listener, nullptr, nullptr), 0);
    ::close(listener);

    // An https redirect is followed.
    server_->serve({{"/a", {{"status", 302}, {"headers", {{"Location", server_->url("/b")}}}}},
                    {"/b", {{"status", 204}}}});
    EXPECT_EQ(check_outcome({server_->url("/a")}), "no update");
}

TEST_F(UpdaterOverHttps, ATruncatedManifestBodyEndsTheCheck) {
    server_->serve({{"/a", {{"status", 200}, {"body", "{\"version\":"}, {"truncate", true}}},
                    {"/b", {{"status", 204}}}});
    const auto outcome = check_outcome({server_->url("/a"), server_->url("/b")});
    EXPECT_TRUE(outcome.starts_with("Transferred a partial file")) << outcome;
    EXPECT_EQ(requested_paths(), std::vector<std::string>{"/a"});
}

TEST_F(UpdaterOverHttps, RefusesAManifestOfMoreThanOneMebibyte) {
    auto manifest = release_manifest("2.6.0", "/p.deb", "package.deb.legacy.minisig");
    const auto file = temp_ / "big.json";
    for (const bool over : {false, true}) {
        manifest["notes"] = "";
        const auto padding = (1 << 20) - manifest.dump().size() + (over ? 1 : 0);
        manifest["notes"] = std::string(padding, 'n');
        std::ofstream(file) << manifest.dump();
        server_->serve(
            {{"/a", {{"status", 200}, {"body_file", file.string()}}}, {"/b", {{"status", 204}}}});
        EXPECT_EQ(check_outcome({server_->url("/a"), server_->url("/b")}),
                  over ? "the answer is larger than 1048576 bytes" : "release 2.6.0");
    }
}

TEST_F(UpdaterOverHttps, DownloadsThePackageIntoANewFolderAndVerifiesIt) {
    server_->serve({{"/p.deb", serve_fixture("package.deb")}});
    auto package = prepare({server_->url("/a")})
                       .download(release_of("/p.deb", "package.deb.version-2.6.0.minisig"));
    ASSERT_TRUE(package.ok()) << package.error().message;
    EXPECT_EQ(package->folder().parent_path(), temp_);
    EXPECT_TRUE(std::regex_match(package->folder().filename().string(),
                                 std::regex("Ostrelka-2\\.6\\.0-updater-[A-Za-z0-9]{6}")));
    std::ifstream written(package->file(), std::ios::binary);
    EXPECT_EQ(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(written), {}),
              fixture_bytes("package.deb"));
    EXPECT_EQ(server_->requests().at(0)["accept"], "application/octet-stream");

    // The folder goes with the package.
    const auto folder = package->folder();
    { auto gone = std::move(*package); }
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(UpdaterOverHttps, DownloadFailuresNameTheStatusTheSignatureOrTheVersionAndLeaveNothing) {
    auto config_with_small_limit = config({server_->url("/a")});
    config_with_small_limit.package_limit = 100;
    const struct {
        const char* name;
        json route;
        const char* signature;
        std::string message;
        bool small_limit = false;
    } cases[] = {
        {"a known status",
         {{"status", 404}},
         "package.deb.legacy.minisig",
         "Download request failed with status: 404 Not Found"},
        {"a status without a reason",
         {{"status", 599}},
         "package.deb.legacy.minisig",
         "Download request failed with status: 599 <unknown status code>"},
        {"another package", serve_fixture("other.deb"), "package.deb.legacy.minisig",
         "The signature verification failed"},
        {"an older package, correctly signed", serve_fixture("older.deb"), "older.deb.minisig",
         "the package carries version 2.4.0, not the announced 2.6.0"},
        {"an archive whose signature names no version", serve_fixture("installer.zip"),
         "installer.zip.no-version.minisig",
         "the package's signature names no version, so the package's own version is unknown"},
        {"a package beyond the limit", serve_fixture("package.deb"), "package.deb.legacy.minisig",
         "the answer is larger than 100 bytes", true},
    };
    for (const auto& c : cases) {
        server_->serve({{"/p.deb", c.route}});
        auto updater = c.small_limit ? Updater::prepare(config_with_small_limit).value()
                                     : prepare({server_->url("/a")});
        auto package = updater.download(release_of("/p.deb", c.signature));
        ASSERT_FALSE(package.ok()) << c.name;
        EXPECT_EQ(package.error().message, c.message) << c.name;
        EXPECT_TRUE(temp_entries().empty()) << c.name;
    }
}

TEST_F(UpdaterOverHttps, InstallsADebianPackageFromItsFolderAndHandsItOver) {
    auto updater = prepare({server_->url("/a")});
    std::vector<DownloadedPackage> packages;
    for (int run = 0; run < 2; ++run) {
        auto package = downloaded(updater, "package.deb", "package.deb.legacy.minisig");
        ASSERT_TRUE(package.ok()) << package.error().message;
        packages.push_back(std::move(*package));
        auto handed =
            updater.install(release_of("/p", "package.deb.legacy.minisig"), packages.back());
        ASSERT_TRUE(handed.ok()) << handed.error().message;
        EXPECT_EQ(*handed, Installation::handed_over);
    }

    ASSERT_EQ(handed_off_.size(), 2u);
    EXPECT_NE(handed_off_[0].parent_path(), handed_off_[1].parent_path());
    for (const auto& installer : handed_off_) {
        EXPECT_EQ(installer.parent_path().parent_path(), temp_);
        EXPECT_EQ(installer.filename(), "Ostrelka-2.6.0-installer.deb");
        std::ifstream written(installer, std::ios::binary);
        EXPECT_EQ(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(written), {}),
                  fixture_bytes("package.deb"));
    }
    EXPECT_EQ(installer_started_, 2);
    // The desktop's installer reads them after this process: they stay.
    packages.clear();
    for (const auto& installer : handed_off_) EXPECT_TRUE(fs::exists(installer));
}

TEST_F(UpdaterOverHttps, AnInstalledOrRefusedPackageLeavesNothingBehind) {
    for (const bool fails : {false, true}) {
        hand_off_fails_ = fails;
        hand_off_answer_ = Installation::installed;
        handed_off_.clear();
        auto updater = prepare({server_->url("/a")});
        {
            auto package = downloaded(updater, "package.deb", "package.deb.legacy.minisig");
            ASSERT_TRUE(package.ok()) << package.error().message;
            auto installed =
                updater.install(release_of("/p", "package.deb.legacy.minisig"), *package);
            if (fails) {
                ASSERT_FALSE(installed.ok());
                EXPECT_EQ(installed.error().message, "xdg-open could not be started: No such file");
            } else {
                ASSERT_TRUE(installed.ok()) << installed.error().message;
                EXPECT_EQ(*installed, Installation::installed);
            }
            ASSERT_EQ(handed_off_.size(), 1u);
        }
        EXPECT_TRUE(temp_entries().empty()) << (fails ? "refused" : "installed");
    }
    EXPECT_EQ(installer_started_, 0);
}

TEST_F(UpdaterOverHttps, InstallsTheFirstPackageOfAZipArchive) {
    auto updater = prepare({server_->url("/a")});
    auto package = downloaded(updater, "installer.zip", "installer.zip.minisig");
    ASSERT_TRUE(package.ok()) << package.error().message;
    auto status = updater.install(release_of("/p", "installer.zip.minisig"), *package);
    ASSERT_TRUE(status.ok()) << status.error().message;
    ASSERT_EQ(handed_off_.size(), 1u);
    EXPECT_EQ(handed_off_[0].filename(), "a-installer.deb");
    EXPECT_EQ(installer_started_, 1);
}

TEST_F(UpdaterOverHttps, InstallRefusesWhatItCannotInstall) {
    const struct {
        const char* what;
        const char* package;
        const char* signature;
        const char* message;
    } cases[] = {
        {"a Windows executable", "installer.exe", "installer.exe.minisig",
         "invalid updater binary format"},
        {"an archive without installer", "text-only.zip", "text-only.zip.minisig",
         "binary for the current target not found in the archive"},
    };
    auto updater = prepare({server_->url("/a")});
    for (const auto& c : cases) {
        auto package = downloaded(updater, c.package, c.signature);
        ASSERT_TRUE(package.ok()) << c.what << ": " << package.error().message;
        auto status = updater.install(release_of("/p", c.signature), *package);
        ASSERT_FALSE(status.ok()) << c.what;
        EXPECT_EQ(status.error().message, c.message) << c.what;
    }

    // A package changed on disk after its download.
    auto package = downloaded(updater, "package.deb", "package.deb.legacy.minisig");
    ASSERT_TRUE(package.ok()) << package.error().message;
    std::ofstream(package->file(), std::ios::binary | std::ios::app) << "x";
    auto status = updater.install(release_of("/p", "package.deb.legacy.minisig"), *package);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().message, "The signature verification failed");

    EXPECT_TRUE(handed_off_.empty());
    EXPECT_EQ(installer_started_, 0);
}

}  // namespace
}  // namespace ostrelka::update
