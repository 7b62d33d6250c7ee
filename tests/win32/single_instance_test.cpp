// The single-instance guard across real processes: the test process is the running instance and
// starts later launches of itself.
#include "win32/single_instance.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <variant>
#include <vector>

#include "win32_test_roles.h"

namespace ostrelka::win32 {
namespace {

// A name of its own for every test, so that no test meets another's instance.
std::string unique_identifier() {
    static int counter = 0;
    return "com.dorvane.ostrelka.test-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(++counter);
}

struct Finished {
    DWORD exit_code = 0;
    std::chrono::milliseconds took{};
};

// Starts a later launch and keeps this thread's messages flowing until it ends, as the running
// instance's event loop would.
Finished run_later_launch(const std::string& identifier, const std::wstring& arguments) {
    std::wstring command_line = test::quoted(test::this_executable()) + L" " +
                                to_utf16(test::kLaterLaunchRole) + L" " + to_utf16(identifier) +
                                arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    const auto started = std::chrono::steady_clock::now();
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        ADD_FAILURE() << "CreateProcessW failed: " << GetLastError();
        return {};
    }
    for (;;) {
        const DWORD woken =
            MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 30'000, QS_ALLINPUT);
        if (woken != WAIT_OBJECT_0 + 1) break;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    Finished finished;
    GetExitCodeProcess(process.hProcess, &finished.exit_code);
    finished.took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return finished;
}

class RunningInstance : public testing::Test {
  protected:
    void claim() {
        auto outcome = claim_or_hand_off(
            instance_names(identifier_), LaunchCommandLine{"C:\\", {"first.exe"}, {}},
            [this](const LaunchCommandLine& handoff) { received_.push_back(handoff); });
        ASSERT_TRUE(outcome) << outcome.error().message;
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<InstanceGuard>>(*outcome));
        guard_ = std::move(std::get<std::unique_ptr<InstanceGuard>>(*outcome));
    }

    const std::string identifier_ = unique_identifier();
    std::vector<LaunchCommandLine> received_;
    std::unique_ptr<InstanceGuard> guard_;
};

TEST(InstanceNames, AppendTheSuffixesToTheIdentifier) {
    const auto names = instance_names("com.dorvane.ostrelka");
    EXPECT_EQ(names.mutex, L"com.dorvane.ostrelka-sim");
    EXPECT_EQ(names.window_class, L"com.dorvane.ostrelka-sic");
    EXPECT_EQ(names.window, L"com.dorvane.ostrelka-siw");
}

TEST_F(RunningInstance, LaterLaunchHandsOffItsCommandLineAndEnds) {
    claim();
    const auto finished = run_later_launch(identifier_, L" ostrelka://g\u00F6revler");
    EXPECT_EQ(finished.exit_code, 0u);
    ASSERT_EQ(received_.size(), 1u);
    const auto& arguments = received_[0].arguments;
    ASSERT_EQ(arguments.size(), 4u);
    EXPECT_EQ(to_utf16(arguments[0]), test::this_executable());
    EXPECT_EQ(arguments[1], test::kLaterLaunchRole);
    EXPECT_EQ(arguments[3], "ostrelka://g\xC3\xB6revler");
    EXPECT_EQ(received_[0].working_directory, working_directory_or_empty());
}

TEST_F(RunningInstance, InstanceWindowIsFoundByItsNamesAndHasTheStyles) {
    claim();
    const auto names = instance_names(identifier_);
    HWND found = FindWindowW(names.window_class.c_str(), names.window.c_str());
    ASSERT_EQ(found, guard_->window());
    EXPECT_EQ(GetWindowLongPtrW(found, GWL_STYLE) & (WS_POPUP | WS_VISIBLE), WS_POPUP | WS_VISIBLE);
    const auto extended = GetWindowLongPtrW(found, GWL_EXSTYLE);
    for (LONG_PTR style : std::initializer_list<LONG_PTR>{WS_EX_NOACTIVATE, WS_EX_LAYERED,
                                                          WS_EX_TOOLWINDOW, WS_EX_TRANSPARENT}) {
        EXPECT_EQ(extended & style, style);
    }
}

TEST_F(RunningInstance, OlderFormAndUnknownFormatsOfTheMessage) {
    claim();
    using namespace std::string_literals;
    auto send = [this](ULONG_PTR format, std::string data) {
        COPYDATASTRUCT copy{format, static_cast<DWORD>(data.size()), data.data()};
        return SendMessageW(guard_->window(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
    };
    EXPECT_EQ(send(1542, "D:\\w|prog.exe|ostrelka://a\0ignored"s), 1);
    EXPECT_EQ(send(7, "D:\\w\0prog.exe"s), 1);
    EXPECT_EQ(send(1543, "D:\\w\0prog.exe\0\0x\xFF"s), 1);
    ASSERT_EQ(received_.size(), 2u);
    EXPECT_EQ(received_[0].working_directory, "D:\\w");
    EXPECT_EQ(received_[0].arguments, (std::vector<std::string>{"prog.exe", "ostrelka://a"}));
    EXPECT_EQ(received_[1].arguments, (std::vector<std::string>{"prog.exe", "", "x\xEF\xBF\xBD"}));
}

TEST_F(RunningInstance, GuardReleasedMakesTheNextLaunchTheFirst) {
    claim();
    guard_.reset();
    EXPECT_EQ(run_later_launch(identifier_, L"").exit_code, static_cast<DWORD>(test::kBecameFirst));
}

TEST(LaterLaunch, WithNoInstanceRunningBecomesTheFirst) {
    EXPECT_EQ(run_later_launch(unique_identifier(), L" ostrelka://x").exit_code,
              static_cast<DWORD>(test::kBecameFirst));
}

TEST(LaterLaunch, GivesUpAfterAboutASecondWhenTheInstanceHasNoWindow) {
    const std::string identifier = unique_identifier();
    HANDLE mutex = CreateMutexW(nullptr, TRUE, instance_names(identifier).mutex.c_str());
    ASSERT_NE(mutex, nullptr);
    const auto finished = run_later_launch(identifier, L" ostrelka://x");
    EXPECT_EQ(finished.exit_code, 0u);
    EXPECT_GE(finished.took, std::chrono::milliseconds(900));
    CloseHandle(mutex);
}

}  // namespace
}  // namespace ostrelka::win32
