// The Windows build's extraction (archive reader and zlib), run on Linux under the sanitizers and
// on Windows under Wine.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "formats/zip_reader.h"
#include "hostile_archives.h"
#include "support/scratch_folder.h"
#include "update/find_installer.h"
#include "update/zip_extract.h"
#include "zip_builder.h"

namespace ostrelka::update {
namespace {

namespace fs = std::filesystem;
using testing::build_zip;
using testing::ZipBuildEntry;

class ZipExtractZlib : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directories(folder_); }

    std::string contents(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    ostrelka::testing::ScratchFolder scratch_{"zip-extract-zlib"};
    const fs::path root_ = scratch_.path();
    const fs::path folder_ = root_ / "update";
};

TEST_F(ZipExtractZlib, UnpacksFilesAndFoldersAndFindsTheInstaller) {
    const std::string big(300'000, 'x');  // inflated over several rounds
    const auto archive = build_zip({
        {"notes.txt", "release notes\n", 0100644, false},
        {"docs/", "", 040755},
        {"docs/guide.txt", big},
        {"deep/er/file.txt", "made with its folders"},
        {"Ostrelka.EXE", "MZ upper"},
        {"b-setup.msi", "msi"},
        {"a-setup.exe", "MZ a"},
        {"Güncelleme.txt", "non-ASCII name"},
        {"empty.txt", ""},
    });
    const auto status = extract_zip(archive, folder_, 1 << 20);
    ASSERT_TRUE(status.ok()) << status.message();
    EXPECT_EQ(contents(folder_ / "notes.txt"), "release notes\n");
    EXPECT_EQ(contents(folder_ / "docs" / "guide.txt"), big);
    EXPECT_EQ(contents(folder_ / "deep" / "er" / "file.txt"), "made with its folders");
    EXPECT_EQ(contents(folder_ / fs::path(u8"Güncelleme.txt")), "non-ASCII name");
    EXPECT_TRUE(fs::is_regular_file(folder_ / "empty.txt"));
    EXPECT_EQ(find_installer(folder_, {"exe", "msi"}), folder_ / "a-setup.exe");
    EXPECT_EQ(find_installer(folder_, {"msi"}), folder_ / "b-setup.msi");
    EXPECT_EQ(find_installer(folder_, {"deb"}), std::nullopt);
}

TEST_F(ZipExtractZlib, RefusesTheHostileArchivesAndWritesNothingOutside) {
    for (const auto& hostile : testing::hostile_archives()) {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        const auto status = extract_zip(hostile.bytes, folder_, testing::kHostileArchiveLimit);
        ASSERT_FALSE(status.ok()) << hostile.what;
        EXPECT_FALSE(status.message().empty()) << hostile.what;
        if (hostile.refusal) {
            EXPECT_EQ(status.message(), *hostile.refusal) << hostile.what;
        }
        // Every entry is judged, and every size bounded, before anything is written.
        EXPECT_TRUE(fs::is_empty(folder_)) << hostile.what;
        EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 1)
            << hostile.what;
    }
}

// Beyond the shared table: what a Windows package has no use for, and names that Windows would
// read otherwise than the archive says.
TEST_F(ZipExtractZlib, RefusesLinksPipesAndNamesWindowsReadsOtherwise) {
    const struct {
        ZipBuildEntry entry;
        std::string refusal;
    } cases[] = {
        {{"inside-link", "docs/guide.txt", 0120777},
         "the archive entry `inside-link` is a link, which an update does not unpack"},
        {{"pipe", "", 010644}, "the archive entry `pipe` is not a file, folder or link"},
        {{"..\\evil.exe", "MZ"},
         "the archive entry `..\\evil.exe` would be written outside the update folder"},
        {{"docs\\setup.exe", "MZ"},
         "the archive entry `docs\\setup.exe` is not a plain relative path"},
        {{"C:evil.exe", "MZ"}, "the archive entry `C:evil.exe` is not a plain relative path"},
        {{"setup.exe:stream", "MZ"},
         "the archive entry `setup.exe:stream` is not a plain relative path"},
        {{"bad\xff.exe", "MZ"},
         "the archive entry `bad\xff.exe` has a name that is not UTF-8 text"},
    };
    for (const auto& c : cases) {
        const auto status = extract_zip(build_zip({c.entry}), folder_, 1 << 20);
        EXPECT_EQ(status.message(), c.refusal) << c.entry.name;
        EXPECT_TRUE(fs::is_empty(folder_)) << c.entry.name;
    }
}

TEST_F(ZipExtractZlib, NeverWritesOverAnEarlierEntry) {
    const auto status = extract_zip(build_zip({{"setup.exe", "MZ one"}, {"setup.exe", "MZ two"}}),
                                    folder_, 1 << 20);
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(contents(folder_ / "setup.exe"), "MZ one");
}

TEST(ZipReader, ReadsArchivesBehindDataPutInFront) {
    auto archive = build_zip({{"setup.exe", "MZ setup"}});
    // A spanning marker, as some archivers write before a single-part archive.
    archive.insert(archive.begin(), {'P', 'K', '0', '0'});
    auto entries = formats::read_zip_directory(archive);
    ASSERT_TRUE(entries.ok()) << entries.error().message;
    ASSERT_EQ(entries->size(), 1u);
    auto data = formats::read_zip_entry(archive, entries->front());
    ASSERT_TRUE(data.ok()) << data.error().message;
    EXPECT_EQ(std::string(data->begin(), data->end()), "MZ setup");
}

TEST(ZipReader, NamesWhatIsWrongWithAnEntry) {
    const struct {
        const char* what;
        ZipBuildEntry entry;
        std::string refusal;
    } cases[] = {
        {"inflates past its size", ZipBuildEntry("a", std::string(5000, 'a')).declaring_size(10),
         "the archive entry `a` is not the size the archive's directory records"},
        {"inflates short of its size", ZipBuildEntry("a", "short").declaring_size(10),
         "the archive entry `a` is not the size the archive's directory records"},
        {"stored with another size", ZipBuildEntry("a", "short", 0100644, false).declaring_size(10),
         "the archive entry `a` is not the size the archive's directory records"},
        {"wrong checksum", ZipBuildEntry("a", "data").declaring_crc(1),
         "the archive entry `a` does not match its checksum"},
        {"encrypted", ZipBuildEntry("a", "data", 0100644, false).encrypted(),
         "the archive entry `a` is encrypted"},
    };
    for (const auto& c : cases) {
        const auto archive = build_zip({c.entry});
        auto entries = formats::read_zip_directory(archive);
        ASSERT_TRUE(entries.ok()) << c.what << ": " << entries.error().message;
        auto data = formats::read_zip_entry(archive, entries->front());
        ASSERT_FALSE(data.ok()) << c.what;
        EXPECT_EQ(data.error().message, c.refusal) << c.what;
    }
}

TEST(ZipReader, RefusesADirectoryThatDisagreesWithItsEntries) {
    auto entries = formats::read_zip_directory(
        build_zip({ZipBuildEntry("safe.txt", "MZ").naming_locally("../evil.exe")}));
    ASSERT_FALSE(entries.ok());
    EXPECT_EQ(entries.error().message,
              "the archive entry `safe.txt` does not match the archive's directory");

    auto archive = build_zip({{"a", "data"}});
    archive[archive.size() - 10] += 1;  // the directory's size: it would begin a byte early
    EXPECT_EQ(formats::read_zip_directory(archive).error().message,
              "the archive's directory is damaged");
    const std::vector<std::uint8_t> nothing(100, 0);
    EXPECT_EQ(formats::read_zip_directory(nothing).error().message,
              "the data is not a ZIP archive");
    auto cut = build_zip({{"a", "data"}, {"b", "more data"}});
    cut.resize(cut.size() / 2);
    EXPECT_EQ(formats::read_zip_directory(cut).error().message, "the data is not a ZIP archive");
}

}  // namespace
}  // namespace ostrelka::update
