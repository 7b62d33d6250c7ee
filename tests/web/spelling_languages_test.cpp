#include <gtest/gtest.h>

#include "web/spelling_languages.h"

namespace ostrelka::web {
namespace {

TEST(SpellingLanguages, TurkishFirstExactlyForATurkishLocale) {
    const std::vector<std::string> turkish_first = {"tr-TR", "en-US"};
    const std::vector<std::string> english_first = {"en-US", "tr-TR"};
    struct Case {
        const char* locale;
        const std::vector<std::string>& expected;
    };
    const Case cases[] = {
        {"tr_TR.UTF-8", turkish_first}, {"tr_TR", turkish_first},  {"tr", turkish_first},
        {"tr_CY@euro", turkish_first},  {"tr-TR", turkish_first},  {"en_US.UTF-8", english_first},
        {"de_DE", english_first},       {"C", english_first},      {"", english_first},
        {"tk_TM", english_first},       {"trv_TW", english_first},
    };
    for (const auto& c : cases) EXPECT_EQ(spelling_languages(c.locale), c.expected) << c.locale;
}

}  // namespace
}  // namespace ostrelka::web
