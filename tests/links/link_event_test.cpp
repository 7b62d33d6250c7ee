#include "links/link_event.h"

#include <gtest/gtest.h>

#include <string>

#include "links/deep_link_facility.h"

namespace ostrelka::links {
namespace {

TEST(LinkEvent, PayloadIsAOneElementArrayThatReadsBack) {
    EXPECT_EQ(link_event_payload("ostrelka://gorevler"), R"(["ostrelka://gorevler"])");
    EXPECT_EQ(first_link_of_payload(link_event_payload("ostrelka://a?q=\"x\"")),
              "ostrelka://a?q=%22x%22");
}

TEST(LinkEvent, PayloadParsingIsStrict) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {R"(["ostrelka://a"])", "ostrelka://a"},
        {" \t\r\n[ \"ostrelka://a\" , \"https://b\" ]\n ", "ostrelka://a"},
        {R"(["OSTRELKA://A"])", "ostrelka://A"},  // the serialized form is what is used
        {R"(["ostrelka:\/\/a"])", "ostrelka://a"},
        {"[]", std::nullopt},
        {R"(["gorevler"])", std::nullopt},                  // relative
        {R"(["ostrelka://a", "gorevler"])", std::nullopt},  // every element must be an address
        {R"(["ostrelka://a", 1])", std::nullopt},
        {R"([["ostrelka://a"]])", std::nullopt},
        {R"({"a":"ostrelka://a"})", std::nullopt},
        {R"("ostrelka://a")", std::nullopt},
        {R"(["ostrelka://a"] x)", std::nullopt},
        {R"(["ostrelka://a"]["ostrelka://b"])", std::nullopt},
        {R"(["ostrelka://a")", std::nullopt},
        {"\f[\"ostrelka://a\"]", std::nullopt},            // not JSON white space
        {"\xEF\xBB\xBF[\"ostrelka://a\"]", std::nullopt},  // byte-order mark
        {"/**/[\"ostrelka://a\"]", std::nullopt},
        {"[\"ostrelka://\xFF\"]", std::nullopt},
        {"", std::nullopt},
        {std::string(100000, '['), std::nullopt},
    };
    for (const auto& [payload, link] : cases) {
        EXPECT_EQ(first_link_of_payload(payload), link) << payload.substr(0, 40);
    }
}

TEST(LinkRule, NeedsExactlyOneAbsoluteAddressOfOurScheme) {
    const std::vector<std::string> schemes{"ostrelka"};
    const std::pair<std::vector<std::string>, std::optional<std::string>> cases[] = {
        {{"prog", "ostrelka://gorevler"}, "ostrelka://gorevler"},
        {{"prog", "OSTRELKA://Gorevler"}, "ostrelka://Gorevler"},
        {{"prog", "ostrelka:gorevler"}, "ostrelka:gorevler"},  // translation refuses it later
        {{"prog"}, std::nullopt},
        {{}, std::nullopt},
        {{"prog", "ostrelka://a", "ostrelka://b"}, std::nullopt},
        {{"prog", "https://panel.localhost/"}, std::nullopt},
        {{"prog", "gorevler"}, std::nullopt},
        {{"prog", ""}, std::nullopt},
    };
    for (const auto& [arguments, link] : cases) {
        EXPECT_EQ(link_of_command_line(arguments, schemes), link)
            << (arguments.size() > 1 ? arguments[1] : "");
    }
}

TEST(DeepLinkFacility, ALinkReplacesTheCurrentLinksAndReachesEveryListener) {
    DeepLinkFacility facility({"ostrelka"});
    facility.process_command_line({"prog", "ostrelka://takvim"});  // before anyone listens
    EXPECT_EQ(facility.current_links(), std::vector<std::string>{"ostrelka://takvim"});

    std::vector<std::string> heard;
    facility.listen([&](const std::string& payload) { heard.push_back("1 " + payload); });
    facility.listen([&](const std::string& payload) { heard.push_back("2 " + payload); });
    facility.process_command_line({"prog"});
    facility.process_command_line({"prog", "https://elsewhere/"});
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(facility.current_links(), std::vector<std::string>{"ostrelka://takvim"});

    facility.process_command_line({"prog", "ostrelka://gorevler"});
    EXPECT_EQ(heard, (std::vector<std::string>{R"(1 ["ostrelka://gorevler"])",
                                               R"(2 ["ostrelka://gorevler"])"}));
    EXPECT_EQ(facility.current_links(), std::vector<std::string>{"ostrelka://gorevler"});
}

}  // namespace
}  // namespace ostrelka::links
