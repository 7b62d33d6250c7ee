#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "support/fake_shell.h"
#include "support/scratch_folder.h"
#include "web/download_handler.h"
#include "web/download_name.h"

namespace ostrelka::web {
namespace {

namespace fs = std::filesystem;

std::optional<url::Url> address(const char* text) {
    auto parsed = url::Url::parse(text);
    if (!parsed) return std::nullopt;
    return *parsed;
}

TEST(DownloadName, BaseNameComesFromTheProposalThenTheAddressThenTheFallback) {
    struct Case {
        const char* proposed_name;
        const char* proposed_path;
        const char* source;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"a:b/c.txt", "/home/u/Downloads/a:b/c.txt", nullptr, "a:b/c.txt"},
        {"", "/home/u/İndirilenler/rapor.pdf", "https://panel.localhost/x/y.bin", "rapor.pdf"},
        {"", "rapor.pdf", nullptr, "rapor.pdf"},
        {"", "", "https://panel.localhost/disa/dosya.csv?v=1.2", "dosya.csv"},
        {"", "/home/u/Downloads/", "https://panel.localhost/disa/dosya.csv", "dosya.csv"},
        {"", "", "https://panel.localhost/disa/r%C3%A4por%20son.pdf", "r%C3%A4por%20son.pdf"},
        {"", "", "https://panel.localhost/disa/dosya", "indirme"},
        {"", "", "https://panel.localhost/disa.d/", "indirme"},
        {"", "", "https://panel.localhost/a?ad=rapor.pdf", "indirme"},
        {"", "", "data:text/plain,a.b", "indirme"},
        {"", "", nullptr, "indirme"},
        {"..", "/home/u/Downloads/..", "https://panel.localhost/disa/dosya", "indirme"},
        {".", "/home/u/Downloads/.", "https://panel.localhost/disa/dosya.csv", "dosya.csv"},
        {"", "..", nullptr, "indirme"},
        {".gizli", "/home/u/Downloads/.gizli", nullptr, ".gizli"},
    };
    for (const auto& c : cases) {
        const DownloadStart download{c.source ? address(c.source) : std::nullopt, c.proposed_path,
                                     c.proposed_name};
        EXPECT_EQ(choose_base_name(download), c.expected)
            << c.proposed_name << " " << c.proposed_path << " " << (c.source ? c.source : "");
    }
}

TEST(DownloadName, SafeNameShowsWhatTheFileIs) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a:b/c\\d.txt", "a_b_c_d.txt"},
        {" boş ad*?.txt ", " boş ad*?.txt "},
        {std::string("x\0y\tz\x7F.txt", 10), "xyz.txt"},
        {"iki\nsatır\r.pdf", "ikisatır.pdf"},
        {"\xC2\x85"
         "c1\xC2\x9F.txt",
         "c1.txt"},
        // Shown as "raporhs.pdf", a shell script: every bidirectional control goes.
        {"rapor\u202Efdp.sh", "raporfdp.sh"},
        {"\u200E\u200F\u061C\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069a", "a"},
        {"..bashrc", "bashrc"},
        {"-rf .txt", "rf .txt"},
        {".-.\u202E-gizli", "gizli"},
        {"..", "indirme"},
        {"\u202E", "indirme"},
        {"a.-b", "a.-b"},
        {"kötü\xFF.txt", "kötü\uFFFD.txt"},
    };
    for (const auto& [name, safe] : cases) {
        EXPECT_EQ(make_safe_name(name), safe) << name;
    }
}

TEST(DownloadName, NumberedNamesKeepTheLastExtension) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"rapor.pdf", "rapor (2).pdf"},
        {"arsiv.tar.gz", "arsiv.tar (2).gz"},
        {"notlar", "notlar (2)"},
        {".gizli", ".gizli (2)"},
        {"..x", ". (2).x"},
        {"son.", "son (2)."},
        {"", "indirme (2)"},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(numbered_name(split_name(name), 2), expected) << name;
    }
}

TEST(DownloadName, ClaimsTheFirstFreeNameAndCountsPast999) {
    std::set<std::string> taken = {"/d/rapor.pdf", "/d/rapor (1).pdf"};
    auto claim = [&taken](const std::string& path) {
        return taken.insert(path).second ? ClaimResult::claimed : ClaimResult::taken;
    };
    EXPECT_EQ(claim_download_path("/d", "rapor.pdf", claim), "/d/rapor (2).pdf");
    EXPECT_EQ(claim_download_path("/d", "rapor.pdf", claim), "/d/rapor (3).pdf");
    EXPECT_EQ(claim_download_path("/d", "yeni.pdf", claim), "/d/yeni.pdf");

    for (int n = 4; n <= 999; ++n) taken.insert("/d/rapor (" + std::to_string(n) + ").pdf");
    EXPECT_EQ(claim_download_path("/d", "rapor.pdf", claim), "/d/rapor (1000).pdf");

    auto fails = [](const std::string&) { return ClaimResult::failed; };
    EXPECT_EQ(claim_download_path("/d", "rapor.pdf", fails), std::nullopt);
}

class DownloadHandlerTest : public ::testing::Test {
  protected:
    void SetUp() override { shell_->downloads = downloads_.string(); }

    std::string start(const std::string& proposed_path, const char* source = nullptr,
                      const std::string& proposed_name = "") {
        return handler_.started(
            DownloadStart{source ? address(source) : std::nullopt, proposed_path, proposed_name});
    }

    ostrelka::testing::ScratchFolder scratch_{"ostrelka-downloads"};
    const fs::path root_ = scratch_.path();
    const fs::path downloads_ = root_ / "İndirilenler";
    std::shared_ptr<testing::FakeShell> shell_ = std::make_shared<testing::FakeShell>();
    DownloadHandler handler_ = make_download_handler(shell_);
};

TEST_F(DownloadHandlerTest, RepeatedAndSimultaneousDownloadsGetDistinctFiles) {
    const auto first = start("/tmp/rapor.pdf");
    const auto second = start("/tmp/rapor.pdf");  // started before the first one has any bytes
    const auto third = start("/tmp/rapor.pdf");
    EXPECT_EQ(first, (downloads_ / "rapor.pdf").string());
    EXPECT_EQ(second, (downloads_ / "rapor (1).pdf").string());
    EXPECT_EQ(third, (downloads_ / "rapor (2).pdf").string());
    EXPECT_TRUE(fs::is_regular_file(second));
    EXPECT_EQ(start("/tmp/arsiv.tar.gz"), (downloads_ / "arsiv.tar.gz").string());
    EXPECT_EQ(start("/tmp/arsiv.tar.gz"), (downloads_ / "arsiv.tar (1).gz").string());
    EXPECT_EQ(start("", "https://panel.localhost/a:b"), (downloads_ / "indirme").string());
    EXPECT_EQ(start("/dl/a:b/c.txt", nullptr, "a:b/c.txt"), (downloads_ / "a_b_c.txt").string());
}

TEST_F(DownloadHandlerTest, HostileNamesStayInsideTheDownloadsFolder) {
    fs::create_directories(downloads_);
    fs::create_symlink(root_ / "disarida", downloads_ / "bag.txt");
    const std::vector<std::string> hostile = {"..",           ".",           "",
                                              "/x/..",        "\x01\x1b[2J", ".bashrc",
                                              "..\\..\\evil", "../../x",     std::string("\0..", 3),
                                              "bag.txt"};
    for (const auto& proposed : hostile) {
        for (const fs::path chosen : {start(proposed, "https://panel.localhost/../../etc/"),
                                      start("", "https://panel.localhost/../../etc/", proposed)}) {
            EXPECT_EQ(fs::weakly_canonical(chosen).parent_path(), fs::canonical(downloads_))
                << proposed;
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(chosen))) << proposed;
        }
    }
    EXPECT_FALSE(fs::exists(root_ / "disarida"));  // the dangling link was not followed
    for (const auto& entry : fs::directory_iterator(root_)) EXPECT_EQ(entry.path(), downloads_);
}

TEST_F(DownloadHandlerTest, WithoutADownloadsFolderTheProposalStands) {
    shell_->downloads.reset();
    EXPECT_EQ(start("/var/tmp/x/rapor.pdf"), "/var/tmp/x/rapor.pdf");
    // A folder that cannot exist: its parent is a file.
    std::ofstream(root_ / "dosya") << "x";
    shell_->downloads = (root_ / "dosya" / "İndirilenler").string();
    EXPECT_EQ(start("/var/tmp/x/rapor.pdf"), "/var/tmp/x/rapor.pdf");
}

TEST_F(DownloadHandlerTest, CompletionNotifiesOnceAndFailureLeavesNothing) {
    const auto saved = start("/tmp/rapor.pdf");
    handler_.finished(DownloadFinish{std::nullopt, saved, true});
    handler_.finished(DownloadFinish{std::nullopt, std::nullopt, true});
    handler_.finished(DownloadFinish{std::nullopt, downloads_.string() + "/", true});

    const auto failed = start("/tmp/rapor.pdf");
    handler_.finished(DownloadFinish{std::nullopt, failed, false});
    EXPECT_FALSE(fs::exists(failed));
    EXPECT_TRUE(fs::exists(saved));

    using Notice = std::pair<std::string, std::string>;
    EXPECT_EQ(shell_->notifications,
              (std::vector<Notice>{
                  {"İndirme tamamlandı", "rapor.pdf İndirilenler klasörüne kaydedildi."},
                  {"İndirme tamamlandı", "Dosya İndirilenler klasörüne kaydedildi."},
                  {"İndirme tamamlandı", "Dosya İndirilenler klasörüne kaydedildi."},
              }));
    EXPECT_EQ(shell_->notified_files, std::vector<std::string>{saved})
        << "only a notice that names a file leads to it";
}

}  // namespace
}  // namespace ostrelka::web
