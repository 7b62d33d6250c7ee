#include "update/zip_extract.h"

#include <gtest/gtest.h>

#include "fixtures.h"
#include "hostile_archives.h"
#include "support/scratch_folder.h"
#include "update/find_installer.h"

namespace ostrelka::update {
namespace {

namespace fs = std::filesystem;
using testing::fixture_bytes;

class ZipExtract : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directories(folder_); }

    Status extract(const std::string& fixture, std::uintmax_t limit = 1 << 20) {
        return extract_zip(fixture_bytes(fixture), folder_, limit);
    }

    ostrelka::testing::ScratchFolder scratch_{"zip-extract"};
    const fs::path root_ = scratch_.path();
    const fs::path folder_ = root_ / "a" / "b" / "update";
};

TEST_F(ZipExtract, UnpacksEverythingAndFindsTheFirstExactlyNamedInstaller) {
    const auto status = extract("installer.zip");
    ASSERT_TRUE(status.ok()) << status.message();
    EXPECT_TRUE(fs::is_regular_file(folder_ / "docs" / "guide.txt"));
    EXPECT_EQ(fs::read_symlink(folder_ / "guide-link"), "docs/guide.txt");
    EXPECT_EQ(find_installer(folder_, {"deb"}), folder_ / "a-installer.deb");
    EXPECT_EQ(find_installer(folder_, {"DEB"}), folder_ / "Ostrelka.DEB");
    EXPECT_EQ(find_installer(folder_, {"exe", "msi"}), std::nullopt);
}

TEST_F(ZipExtract, AnArchiveWithoutInstallerUnpacksButOffersNone) {
    ASSERT_TRUE(extract("text-only.zip").ok());
    EXPECT_TRUE(fs::exists(folder_ / "readme.txt"));
    EXPECT_EQ(find_installer(folder_, {"deb"}), std::nullopt);
}

TEST_F(ZipExtract, RefusesEntriesThatWouldLeaveTheFolder) {
    const struct {
        const char* fixture;
        const char* entry;
    } cases[] = {
        {"dot-dot.zip", "../evil.exe"},
        {"absolute.zip", "/abs/evil.exe"},
        {"symlink-out.zip", "escape"},
        {"symlink-absolute.zip", "escape"},
    };
    for (const auto& c : cases) {
        const auto status = extract(c.fixture);
        ASSERT_FALSE(status.ok()) << c.fixture;
        EXPECT_EQ(status.message(), "the archive entry `" + std::string(c.entry) +
                                        "` would be written outside the update folder")
            << c.fixture;
    }
    EXPECT_FALSE(fs::exists(folder_.parent_path() / "evil.exe"));
    EXPECT_FALSE(fs::exists("/abs/evil.exe"));
    EXPECT_TRUE(fs::is_empty(folder_));
}

// The table the Windows build's extraction refuses too (zip_extract_zlib_test.cpp).
TEST_F(ZipExtract, RefusesTheHostileArchivesAndWritesNothingOutside) {
    for (const auto& hostile : testing::hostile_archives()) {
        const auto status = extract_zip(hostile.bytes, folder_, testing::kHostileArchiveLimit);
        EXPECT_FALSE(status.ok()) << hostile.what;
        EXPECT_FALSE(status.message().empty()) << hostile.what;
        if (hostile.refusal) {
            EXPECT_EQ(status.message(), *hostile.refusal) << hostile.what;
        }
        EXPECT_EQ(
            std::distance(fs::directory_iterator(folder_.parent_path()), fs::directory_iterator()),
            1)
            << hostile.what;
        EXPECT_FALSE(fs::exists(root_ / "a" / "evil.exe")) << hostile.what;
    }
}

TEST_F(ZipExtract, StopsAnArchiveThatExpandsBeyondTheLimit) {
    const auto status = extract("bomb.zip", 1 << 20);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.message(), "the archive expands to more than 1048576 bytes");
    EXPECT_FALSE(fs::exists(folder_ / "big.deb"));
}

TEST_F(ZipExtract, ReportsDataThatIsNoArchive) {
    const std::vector<std::uint8_t> broken = {'P', 'K', 3, 4, 0, 0, 0};
    EXPECT_FALSE(extract_zip(broken, folder_, 1 << 20).ok());
}

}  // namespace
}  // namespace ostrelka::update
