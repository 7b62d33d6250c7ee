#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "desktop_rules/idle_sources.h"

namespace ostrelka::desktop_rules {
namespace {

using Answers = std::map<IdleSource, std::optional<std::uint64_t>>;

struct Asked {
    std::optional<std::uint32_t> answer;
    std::vector<IdleSource> asked;
};

Asked ask(const Answers& answers) {
    Asked result;
    result.answer = first_idle_answer(
        [&](IdleSource source, std::chrono::milliseconds limit) -> std::optional<std::uint64_t> {
            EXPECT_EQ(limit, std::chrono::milliseconds{200});
            result.asked.push_back(source);
            return answers.at(source);
        });
    return result;
}

TEST(IdleSources, TheFirstSourceThatAnswersWinsInTheDesktopsOrder) {
    constexpr auto gnome = IdleSource::gnome_idle_monitor;
    constexpr auto screen_saver = IdleSource::session_screen_saver;
    constexpr auto x11 = IdleSource::x11_screen_saver;
    struct Case {
        const char* what;
        Answers answers;
        std::optional<std::uint32_t> answer;
        std::vector<IdleSource> asked;
    };
    const Case cases[] = {
        {"GNOME answers", {{gnome, 12'000}, {screen_saver, 5}, {x11, 0}}, 12'000, {gnome}},
        {"GNOME's 0 is an answer", {{gnome, 0}, {screen_saver, 5}, {x11, 7}}, 0, {gnome}},
        {"no GNOME", {{gnome, {}}, {screen_saver, 4'500}, {x11, 0}}, 4'500, {gnome, screen_saver}},
        {"only X11",
         {{gnome, {}}, {screen_saver, {}}, {x11, 90'500}},
         90'500,
         {gnome, screen_saver, x11}},
        {"nothing can say",
         {{gnome, {}}, {screen_saver, {}}, {x11, {}}},
         std::nullopt,
         {gnome, screen_saver, x11}},
        {"beyond 32 bits", {{gnome, 1ULL << 40}}, 0xFFFF'FFFFU, {gnome}},
    };
    for (const auto& c : cases) {
        const auto result = ask(c.answers);
        EXPECT_EQ(result.answer, c.answer) << c.what;
        EXPECT_EQ(result.asked, c.asked) << c.what;
    }
}

}  // namespace
}  // namespace ostrelka::desktop_rules
