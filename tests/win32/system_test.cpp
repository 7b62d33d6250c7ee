// The Win32 layer's other system calls, against Wine's prefix: registry, known folders, the
// placement file's replacement, a download's file, the shell handoffs and idle time.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "placement/atomic_file.h"
#include "web/download_name.h"
#include "win32/idle_time.h"
#include "win32/known_folders.h"
#include "win32/scheme_registration.h"
#include "win32/shell_execute.h"
#include "win32/wide_text.h"
#include "win32_test_roles.h"

namespace ostrelka::win32 {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A REG_SZ value under HKEY_CURRENT_USER, or nothing when the key or value is missing or of
// another type.
std::optional<std::wstring> read_registry_text(const std::wstring& key,
                                               const std::wstring& value_name) {
    const wchar_t* name = value_name.empty() ? nullptr : value_name.c_str();
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, nullptr, nullptr,
                     &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::wstring text(size / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, nullptr, text.data(),
                     &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    text.resize(size / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return text;
}

// A fresh folder in the temporary folder, with a name that only UTF-16 calls can reach.
class ScratchFolder : public testing::Test {
  protected:
    void SetUp() override {
        auto temporary = temporary_folder();
        ASSERT_TRUE(temporary) << temporary.error().message;
        folder_ = fs::path(to_utf16(*temporary)) /
                  (L"yerle\u015Fim-\u0131-" + std::to_wstring(GetCurrentProcessId()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // The file appears once the started process has run; waits for it up to ten seconds.
    std::string wait_for_file(const fs::path& path) {
        for (int i = 0; i < 200 && !fs::exists(path); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return read_file(path);
    }

    fs::path folder_;
};

TEST(SchemeRegistration, EntriesRoundTripThroughTheRegistry) {
    const std::string exe = "C:\\Program Files\\Ostrelka\\ostrelka.exe";
    const auto entries = scheme_registration_entries("ostrelka", "com.dorvane.ostrelka", exe);
    ASSERT_TRUE(write_registry_entries(entries));
    const std::wstring key = L"Software\\Classes\\ostrelka";
    EXPECT_EQ(read_registry_text(key, L""), L"URL:com.dorvane.ostrelka protocol");
    EXPECT_EQ(read_registry_text(key, L"URL Protocol"), L"");
    EXPECT_EQ(read_registry_text(key + L"\\DefaultIcon", L""),
              L"C:\\Program Files\\Ostrelka\\ostrelka.exe,0");
    EXPECT_EQ(read_registry_text(key + L"\\shell\\open\\command", L""),
              L"\"C:\\Program Files\\Ostrelka\\ostrelka.exe\" \"%1\"");
    EXPECT_EQ(read_registry_text(key, L"missing"), std::nullopt);
}

TEST(KnownFolders, AreFoldersOfThisUser) {
    for (const auto& [folder, ending] :
         {std::pair{downloads_folder(), std::string("\\Downloads")},
          std::pair{roaming_app_data_folder(), std::string("\\AppData\\Roaming")},
          std::pair{temporary_folder(), std::string("\\Temp")}}) {
        ASSERT_TRUE(folder) << folder.error().message;
        EXPECT_TRUE(folder->ends_with(ending)) << *folder;
        EXPECT_EQ(folder->substr(1, 2), ":\\") << *folder;
    }
    const auto roaming = roaming_app_data_folder();
    const DWORD attributes = GetFileAttributesW(to_utf16(*roaming).c_str());
    EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(ScratchFolder, PlacementFileIsReplacedWholeWithNoTemporaryLeft) {
    const auto target = folder_ / L".window-state.json";
    ASSERT_TRUE(placement::replace_file_atomically(target, "{}"));
    ASSERT_TRUE(placement::replace_file_atomically(target, "{\n  \"main\": {}\n}"));
    EXPECT_EQ(read_file(target), "{\n  \"main\": {}\n}");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(ScratchFolder, EmptyFolderInThePlaceOfTheFileIsReplacedAFullOneIsNot) {
    const auto target = folder_ / L"state.json";
    fs::create_directory(target);
    ASSERT_TRUE(placement::replace_file_atomically(target, "{}"));
    EXPECT_EQ(read_file(target), "{}");

    const auto occupied = folder_ / L"occupied";
    fs::create_directories(occupied / L"inside");
    auto replaced = placement::replace_file_atomically(occupied, "{}");
    EXPECT_FALSE(replaced);
    EXPECT_TRUE(fs::is_directory(occupied / L"inside"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 2);
}

// The download handler numbers its names on "taken" and gives up on "failed".
TEST_F(ScratchFolder, DownloadFileIsClaimedOnceAndNeverInAMissingFolder) {
    const auto path = to_utf8((folder_ / L"rapor \u00E7.pdf").wstring());
    EXPECT_EQ(web::claim_file_on_disk(path), web::ClaimResult::claimed);
    EXPECT_TRUE(fs::is_regular_file(to_utf16(path)));
    EXPECT_EQ(web::claim_file_on_disk(path), web::ClaimResult::taken);
    EXPECT_EQ(web::claim_file_on_disk(to_utf8((folder_ / L"yok" / L"a.pdf").wstring())),
              web::ClaimResult::failed);
}

TEST_F(ScratchFolder, InstallerIsStartedWithItsParameters) {
    const auto record = folder_ / L"installer.txt";
    const auto started = start_program(
        to_utf8(test::this_executable()),
        std::string(test::kRecorderRole) + " \"" + to_utf8(record.wstring()) + "\" /UPDATE");
    ASSERT_TRUE(started) << started.message();
    EXPECT_EQ(wait_for_file(record), "/UPDATE");
}

TEST_F(ScratchFolder, InstallerThatCannotStartIsDescribedByTheSystem) {
    const auto started = start_program(to_utf8((folder_ / L"missing.exe").wstring()), "/P");
    ASSERT_FALSE(started);
    EXPECT_EQ(started.message(), describe_shell_execute_failure(2));
}

TEST(ShellExecuteFailures, HaveTheirTexts) {
    const std::pair<std::intptr_t, const char*> cases[] = {
        {0, "the system is out of memory or resources"},
        {26, "a sharing violation occurred"},
        {27, "no application is associated with the installer"},
        {31, "no application is associated with the installer"},
        {28, "the DDE transaction failed"},
        {30, "the DDE transaction failed"},
        {32, "the specified DLL was not found"},
        {1, "ShellExecuteW failed with code 1"},
        {-5, "ShellExecuteW failed with code -5"},
    };
    for (const auto& [code, text] : cases) {
        EXPECT_EQ(describe_shell_execute_failure(code), text) << code;
    }
    // The system's own texts: neither empty nor the fallback.
    for (std::intptr_t code : {2, 3, 5, 8, 11}) {
        const auto text = describe_shell_execute_failure(code);
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.find("ShellExecuteW failed"), std::string::npos) << text;
    }
}

TEST(IdleTime, InputResetsIt) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_MOVE;
    ASSERT_EQ(SendInput(1, &input, sizeof(input)), 1u);
    EXPECT_EQ(idle_seconds(), 0u);
}

}  // namespace
}  // namespace ostrelka::win32
