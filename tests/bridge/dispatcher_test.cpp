#include <gtest/gtest.h>

#include "bridge_call.h"
#include "common/build_config.h"
#include "support/panel.h"

namespace ostrelka::testing {
namespace {

using nlohmann::json;

TEST(Dispatcher, RefusedCallsRejectWithTheCommandNameAndChangeNothing) {
    auto shell = std::make_shared<FakeShell>();
    shell->state().hedef.replace(testing::kPanelRoot + "/gorevler");
    const bridge::BridgeCaller foreign{"main", false, "http://" + testing::kPanelHost + "/panel"};

    EXPECT_EQ(call_bridge(shell, foreign, "hedef")->rejection(),
              "Bu komut bu sayfada kullanılamaz: hedef");
    EXPECT_EQ(call_bridge(shell, panel_caller(), "hedeff")->rejection(),
              "Bu komut bu sayfada kullanılamaz: hedeff");
    EXPECT_EQ(call_bridge(shell, panel_caller(), "HEDEF")->rejection(),
              "Bu komut bu sayfada kullanılamaz: HEDEF");
    // The start page may not notify; the refusal comes before any argument is looked at.
    EXPECT_EQ(
        call_bridge(shell, start_page_caller(), "plugin:event|listen", json(nullptr))->rejection(),
        "Bu komut bu sayfada kullanılamaz: plugin:event|listen");

    EXPECT_EQ(shell->state().hedef.take(), testing::kPanelRoot + "/gorevler");
}

TEST(Dispatcher, ArgumentsOverOneMebibyteAreNeverRead) {
    auto shell = std::make_shared<FakeShell>();
    // A notice whose argument text is exactly the limit, and one byte more.
    const std::string start = R"({"baslik":"B","metin":")";
    const auto text_of_size = [&](std::size_t size) {
        return start + std::string(size - start.size() - 2, 'm') + "\"}";
    };
    const auto at_limit = text_of_size(bridge::kArgumentsLimit);
    ASSERT_EQ(at_limit.size(), bridge::kArgumentsLimit);
    EXPECT_TRUE(
        call_bridge_with_text(shell, panel_caller(), "bildir", at_limit)->resolved_with(nullptr));
    EXPECT_EQ(call_bridge_with_text(shell, panel_caller(), "bildir",
                                    text_of_size(bridge::kArgumentsLimit + 1))
                  ->rejection(),
              "Eksik ya da geçersiz argüman: baslik");
    EXPECT_EQ(shell->notifications.size(), 1u);

    // Refused before its arguments are looked at, however many and whatever they are.
    const bridge::BridgeCaller foreign{"main", false, "https://baska.example/panel"};
    for (const auto& arguments : {at_limit, std::string(8 << 20, '['), std::string("{")}) {
        EXPECT_EQ(call_bridge_with_text(shell, foreign, "bildir", arguments)->rejection(),
                  "Bu komut bu sayfada kullanılamaz: bildir");
    }
}

TEST(Dispatcher, EchoedNameIsShortValidUtf8) {
    auto shell = std::make_shared<FakeShell>();
    const std::string hostile = "\xff\xfe" + std::string(5'000'000, 'x');
    const auto reason = call_bridge(shell, panel_caller(), hostile)->rejection();
    EXPECT_EQ(reason,
              "Bu komut bu sayfada kullanılamaz: \xEF\xBF\xBD\xEF\xBF\xBD" + std::string(62, 'x'));
}

TEST(Dispatcher, VersionQueryAnswersFromStartPageAndPanel) {
    auto shell = std::make_shared<FakeShell>();
    const json version = build_config::kVersion;
    EXPECT_TRUE(call_bridge(shell, start_page_caller("p-3"), "surum")->resolved_with(version));
    EXPECT_TRUE(call_bridge(shell, panel_caller(), "surum", json(nullptr))->resolved_with(version));
}

TEST(Dispatcher, HedefTakesThePendingTargetOnce) {
    auto shell = std::make_shared<FakeShell>();
    EXPECT_TRUE(call_bridge(shell, start_page_caller(), "hedef")->resolved_with(nullptr));
    shell->state().hedef.replace(testing::kPanelRoot + "/takvim?gun=3");
    EXPECT_TRUE(call_bridge(shell, start_page_caller(), "hedef", json::array())
                    ->resolved_with(testing::kPanelRoot + "/takvim?gun=3"));
    EXPECT_TRUE(call_bridge(shell, panel_caller("p-1"), "hedef")->resolved_with(nullptr));
}

TEST(Dispatcher, MagazaIsFalseWhateverThePageSends) {
    auto shell = std::make_shared<FakeShell>();
    for (const auto& args : {json::object(), json(nullptr), json{{"x", 1}}, json("metin")}) {
        EXPECT_TRUE(
            call_bridge(shell, start_page_caller("p-2"), "magaza", args)->resolved_with(false))
            << args.dump();
    }
}

}  // namespace
}  // namespace ostrelka::testing
