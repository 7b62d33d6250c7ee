#include "placement/placement_storage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "placement/placement_codec.h"
#include "support/scratch_folder.h"

namespace ostrelka::placement {
namespace {

namespace fs = std::filesystem;

TEST(PlacementFilePath, FollowsTheConfigFolderRules) {
    const struct {
        const char* name;
        const char* config_home;
        const char* home;
        const char* expected;  // nullptr: no folder can be determined
    } cases[] = {
        {"the config home", "/x/cfg", "/home/u", "/x/cfg/com.dorvane.ostrelka/.window-state.json"},
        {"no config home", nullptr, "/home/u",
         "/home/u/.config/com.dorvane.ostrelka/.window-state.json"},
        {"an empty config home", "", "/home/u",
         "/home/u/.config/com.dorvane.ostrelka/.window-state.json"},
        {"a relative config home", "relative/cfg", "/home/u",
         "/home/u/.config/com.dorvane.ostrelka/.window-state.json"},
        {"neither folder", nullptr, nullptr, nullptr},
        {"a relative home", "", "relative", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = placement_file_path(c.config_home, c.home);
        if (c.expected == nullptr) {
            EXPECT_FALSE(path) << *path;
        } else {
            ASSERT_TRUE(path) << c.expected;
            EXPECT_EQ(*path, c.expected);
        }
    }
}

class PlacementStorage : public ::testing::Test {
  protected:
    void write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::vector<std::string> folder_entries() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(file_.parent_path())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    ostrelka::testing::ScratchFolder scratch_{"placement"};
    const fs::path root_ = scratch_.path();
    const fs::path file_ = root_ / "cfg" / "com.dorvane.ostrelka" / ".window-state.json";
    const PlacementRecords records_{
        {"main", {1200, 800, 100, 80, 280, 110, false, true, true, false}}};
};

TEST_F(PlacementStorage, SavesIntoMissingFoldersAndLoadsItBack) {
    ASSERT_TRUE(save_placement_file(file_, records_).ok());
    EXPECT_EQ(read(file_), format_placement_records(records_));
    EXPECT_EQ(load_placement_file(file_), records_);
    EXPECT_EQ(folder_entries(), std::vector<std::string>{".window-state.json"});
}

TEST_F(PlacementStorage, LoadsNothingFromHostileFilesAndTheNextSaveReplacesThem) {
    // Nesting under an unknown key, far deeper than any recursion could go: the reader has to
    // walk all of it. The end-to-end test feeds the real program 100 MB of it.
    const std::string nested = "{\"main\": {\"deep\": " + std::string(16 << 20, '[');
    const struct {
        const char* name;
        std::function<void()> make;
    } hostile[] = {
        {"missing", [] {}},
        {"a byte-order mark", [&] { write(file_, "\xEF\xBB\xBF{}"); }},
        {"a stray brace after the records",
         [&] { write(file_, format_placement_records(records_) + "\n}"); }},
        {"nesting deeper than any recursion", [&] { write(file_, nested); }},
        {"a folder in its place", [&] { fs::create_directories(file_); }},
        {"a named pipe in its place",
         [&] {
             fs::create_directories(file_.parent_path());
             ASSERT_EQ(::mkfifo(file_.c_str(), 0600), 0);
         }},
    };
    for (const auto& h : hostile) {
        SCOPED_TRACE(h.name);
        fs::remove_all(root_ / "cfg");
        h.make();
        EXPECT_TRUE(load_placement_file(file_).empty());
        ASSERT_TRUE(save_placement_file(file_, records_).ok());
        EXPECT_EQ(load_placement_file(file_), records_);
    }
}

TEST_F(PlacementStorage, AFailedSaveLeavesThePreviousFileWhole) {
    write(file_, "previous");
    // A folder with content where the temporary file would go makes the write fail.
    const auto temporary = file_.string() + ".tmp." + std::to_string(::getpid());
    write(fs::path(temporary) / "keep", "x");
    EXPECT_FALSE(save_placement_file(file_, records_).ok());
    EXPECT_EQ(read(file_), "previous");

    // A folder with content where the file belongs is not ours to remove.
    fs::remove_all(root_ / "cfg");
    write(file_ / "keep", "x");
    EXPECT_FALSE(save_placement_file(file_, records_).ok());
    EXPECT_EQ(read(file_ / "keep"), "x");
    EXPECT_EQ(folder_entries(), std::vector<std::string>{".window-state.json"});

    // A regular file where a folder must be created.
    fs::remove_all(root_ / "cfg");
    write(root_ / "cfg", "not a folder");
    EXPECT_FALSE(save_placement_file(file_, records_).ok());
}

}  // namespace
}  // namespace ostrelka::placement
