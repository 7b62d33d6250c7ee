#include <gtest/gtest.h>

#include "bridge_call.h"
#include "support/case_name.h"
#include "support/panel.h"

namespace ostrelka::testing {
namespace {

using nlohmann::json;

struct ArgumentCase {
    const char* name;
    const char* command;
    json args;
    const char* named;

    friend void PrintTo(const ArgumentCase& c, std::ostream* os) {
        *os << c.command << " " << c.args.dump();
    }
};

const ArgumentCase kWrongArguments[] = {
    {"bildir_without_arguments", "bildir", json::object(), "baslik"},
    {"bildir_without_metin", "bildir", {{"baslik", "Başlık"}}, "metin"},
    {"bildir_baslik_null", "bildir", {{"baslik", nullptr}, {"metin", "x"}}, "baslik"},
    {"bildir_metin_a_number", "bildir", {{"baslik", "x"}, {"metin", 3}}, "metin"},
    {"bildir_baslik_an_array",
     "bildir",
     {{"baslik", json::array({"x"})}, {"metin", "x"}},
     "baslik"},
    {"bildir_arguments_an_array", "bildir", json::array({"x", "y"}), "baslik"},
    {"bildir_arguments_null", "bildir", json(nullptr), "baslik"},
    {"bildir_baslik_in_capitals", "bildir", {{"BASLIK", "x"}, {"metin", "x"}}, "baslik"},
    {"rozet_without_arguments", "rozet", json::object(), "sayi"},
    {"rozet_sayi_a_string", "rozet", {{"sayi", "5"}}, "sayi"},
    {"rozet_sayi_negative", "rozet", {{"sayi", -1}}, "sayi"},
    {"rozet_sayi_a_fraction", "rozet", {{"sayi", 1.5}}, "sayi"},
    {"rozet_sayi_beyond_32_bits", "rozet", {{"sayi", 4294967296ULL}}, "sayi"},
    {"rozet_sayi_huge", "rozet", {{"sayi", 1e300}}, "sayi"},
    {"rozet_sayi_a_boolean", "rozet", {{"sayi", true}}, "sayi"},
    {"rozet_sayi_null", "rozet", {{"sayi", nullptr}}, "sayi"},
    {"pencere_url_an_object",
     "pencere",
     {{"url", json::object({{"href", testing::kPanelRoot + "/"}})}},
     "url"},
    {"pencere_arguments_a_string", "pencere", json(testing::kPanelRoot + "/"), "url"},
    {"tarayici_url_a_boolean", "tarayici", {{"url", false}}, "url"},
    {"tarayici_without_arguments", "tarayici", json::object(), "url"},
};

class WrongArguments : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(WrongArguments, AreRejectedNamingTheArgumentAndDoNothing) {
    const auto& c = GetParam();
    auto shell = std::make_shared<FakeShell>();
    auto window = shell->add_window("main", testing::kPanelRoot + "/panel");
    auto answer = call_bridge(shell, panel_caller(), c.command, c.args);
    shell->run_pending_tasks();
    EXPECT_EQ(answer->rejection(), std::string("Eksik ya da geçersiz argüman: ") + c.named)
        << c.command << " " << c.args.dump();
    EXPECT_TRUE(shell->notifications.empty());
    EXPECT_TRUE(window->calls.empty());
    EXPECT_TRUE(shell->specs.empty());
    EXPECT_TRUE(shell->opened.empty());
}

INSTANTIATE_TEST_SUITE_P(Commands, WrongArguments, ::testing::ValuesIn(kWrongArguments),
                         RowName<>{});

TEST(Bildir, CutsByCodePointsAndAnswersNull) {
    const std::string two_byte_letter = "ş";
    std::string letters;
    for (int i = 0; i < 150; ++i) letters += two_byte_letter;
    std::string long_text;
    for (int i = 0; i < 400; ++i) long_text += "\xF0\x9F\x94\x94";  // a four-byte bell

    auto shell = std::make_shared<FakeShell>();
    EXPECT_TRUE(call_bridge(shell, panel_caller(), "bildir",
                            {{"baslik", std::string(200, 'a')}, {"metin", letters}})
                    ->resolved_with(nullptr));
    EXPECT_TRUE(call_bridge(shell, start_page_caller("p-4"), "bildir",
                            {{"baslik", letters}, {"metin", long_text}, {"fazla", 1}})
                    ->resolved_with(nullptr));
    EXPECT_TRUE(
        call_bridge(shell, panel_caller(), "bildir", {{"baslik", "Yeni görev"}, {"metin", ""}})
            ->resolved_with(nullptr));

    ASSERT_EQ(shell->notifications.size(), 3U);
    EXPECT_EQ(shell->notifications[0].first, std::string(120, 'a'));
    EXPECT_EQ(shell->notifications[0].second, letters);
    EXPECT_EQ(shell->notifications[1].first, letters.substr(0, 240));
    EXPECT_EQ(shell->notifications[1].second, long_text.substr(0, 1200));
    EXPECT_EQ(shell->notifications[2], std::make_pair(std::string("Yeni görev"), std::string()));
}

TEST(Bildir, ANoticeClickedBringsTheMainWindowForwardWithTheClicksToken) {
    auto shell = std::make_shared<FakeShell>();
    auto main = shell->add_window("main", testing::kPanelRoot + "/panel");
    auto other = shell->add_window("p-1", testing::kPanelRoot + "/panel");
    ASSERT_TRUE(call_bridge(shell, panel_caller("p-1"), "bildir", {{"baslik", "a"}, {"metin", ""}})
                    ->resolved_with(nullptr));
    ASSERT_EQ(shell->notice_activations.size(), 1U);
    ASSERT_TRUE(shell->notice_activations[0]);
    EXPECT_TRUE(main->calls.empty());  // shown, not yet clicked

    shell->notice_activations[0]({.startup_id = "dunst/1_TIME9", .wayland_token = ""});
    EXPECT_EQ(main->calls,
              (std::vector<std::string>{"show", "unminimize", "focus with dunst/1_TIME9 "}));
    EXPECT_TRUE(other->calls.empty());

    // A click after the run's shell is gone finds nothing to do.
    auto activation = shell->notice_activations[0];
    shell.reset();
    main.reset();
    activation({});
}

TEST(Rozet, ChangesOnlyTheCallingWindowsBadge) {
    auto shell = std::make_shared<FakeShell>();
    auto main_window = shell->add_window("main", testing::kPanelRoot + "/panel");
    auto other = shell->add_window("p-1", testing::kPanelRoot + "/takvim");

    for (const auto& [count, held] : std::vector<std::pair<json, std::uint32_t>>{
             {5, 5}, {12, 12}, {0, 0}, {4294967295U, 4294967295U}, {3.0, 3}, {0.0, 0}}) {
        EXPECT_TRUE(
            call_bridge(shell, panel_caller(), "rozet", {{"sayi", count}})->resolved_with(nullptr))
            << count.dump();
        EXPECT_EQ(main_window->badge, held) << count.dump();
    }
    EXPECT_TRUE(other->calls.empty());
}

TEST(Rozet, CallerWithoutAWindowOfItsOwnIsRejected) {
    auto shell = std::make_shared<FakeShell>();
    auto window = shell->add_window("main", testing::kPanelRoot + "/panel");
    EXPECT_EQ(call_bridge(shell, panel_caller("p-9"), "rozet", {{"sayi", 5}})->rejection(),
              "Bu komut yalnızca bir pencerenin kendi sayfasından çağrılabilir.");
    EXPECT_TRUE(window->calls.empty());
}

TEST(Rozet, BadgeFailureIsNotReported) {
    auto shell = std::make_shared<FakeShell>();
    shell->add_window("main", testing::kPanelRoot + "/panel")->fail_all = true;
    EXPECT_TRUE(call_bridge(shell, panel_caller(), "rozet", {{"sayi", 1}})->resolved_with(nullptr));
}

TEST(Pencere, RunsOffTheEventLoopAndOpensOnlyPanelAddresses) {
    auto shell = std::make_shared<FakeShell>();
    const std::vector<std::pair<std::string, std::string>> rejected = {
        {"/takvim", "Geçersiz adres"},
        {"", "Geçersiz adres"},
        {"https://", "Geçersiz adres"},
        {"https://example.com/takvim", "Yalnızca panel sayfaları açılabilir"},
        {"http://" + testing::kPanelHost + "/takvim", "Yalnızca panel sayfaları açılabilir"},
        {"javascript:alert(1)", "Yalnızca panel sayfaları açılabilir"},
    };
    for (const auto& [address, reason] : rejected) {
        auto answer = call_bridge(shell, panel_caller(), "pencere", {{"url", address}});
        shell->run_pending_tasks();
        EXPECT_EQ(answer->rejection(), reason) << address;
    }
    EXPECT_TRUE(shell->specs.empty());

    auto answer =
        call_bridge(shell, panel_caller(), "pencere", {{"url", testing::kPanelRoot + "/takvim"}});
    EXPECT_EQ(answer->replies, 0);  // queued on the asynchronous runtime
    shell->run_pending_tasks();
    EXPECT_TRUE(answer->resolved_with(nullptr));
    ASSERT_EQ(shell->specs.size(), 1U);
    EXPECT_EQ(shell->specs[0].label, "p-1");
    EXPECT_EQ(std::get<url::Url>(shell->specs[0].content).href(), testing::kPanelRoot + "/takvim");
}

TEST(Pencere, WindowCreationFailureRejectsWithTheShellsTextAndUsesUpTheNumber) {
    auto shell = std::make_shared<FakeShell>();
    shell->fail_window_creation = true;
    auto failed =
        call_bridge(shell, panel_caller(), "pencere", {{"url", testing::kPanelRoot + "/a"}});
    shell->run_pending_tasks();
    EXPECT_EQ(failed->rejection(), "window creation failed");

    shell->fail_window_creation = false;
    auto opened =
        call_bridge(shell, panel_caller(), "pencere", {{"url", testing::kPanelRoot + "/b"}});
    shell->run_pending_tasks();
    EXPECT_TRUE(opened->resolved_with(nullptr));
    ASSERT_EQ(shell->specs.size(), 1U);
    EXPECT_EQ(shell->specs[0].label, "p-2");
}

TEST(Tarayici, AnswersNullWhetherOrNotAnythingOpens) {
    auto shell = std::make_shared<FakeShell>();
    for (const char* address : {"javascript:alert(1)", "file:///etc/passwd", "kayit yok",
                                "mailto:destek@dorvane.example"}) {
        EXPECT_TRUE(call_bridge(shell, panel_caller(), "tarayici", {{"url", address}})
                        ->resolved_with(nullptr))
            << address;
    }
    EXPECT_EQ(shell->opened, std::vector<std::string>{"mailto:destek@dorvane.example"});
}

TEST(Bosta, WholeSecondsOfIdleTimeAndZeroWhenUnknown) {
    auto shell = std::make_shared<FakeShell>();
    EXPECT_TRUE(call_bridge(shell, panel_caller(), "bosta")->resolved_with(0));
    shell->idle_ms = 999;
    EXPECT_TRUE(call_bridge(shell, panel_caller(), "bosta")->resolved_with(0));
    shell->idle_ms = 90'500;
    EXPECT_TRUE(call_bridge(shell, start_page_caller(), "bosta", json(nullptr))->resolved_with(90));
}

// An update waiting on the network must never hold back the opening of windows.
TEST(Guncelle, RunsInTheUpdatePoolApartFromWindows) {
    auto shell = std::make_shared<FakeShell>();
    auto answer = call_bridge(shell, panel_caller(), "guncelle", {{"ignored", 1}});
    (void)call_bridge(shell, panel_caller(), "pencere", {{"url", testing::kPanelRoot + "/a"}});
    EXPECT_EQ(answer->replies, 0);
    EXPECT_EQ(shell->task_pools,
              (std::vector{Shell::WorkerPool::updates, Shell::WorkerPool::windows}));
    shell->tasks.clear();  // not run: the update would ask the real update endpoints
}

}  // namespace
}  // namespace ostrelka::testing
