#include "links/translate_link.h"

#include <gtest/gtest.h>

#include <string>

#include "support/panel.h"

namespace ostrelka::links {
namespace {

const std::string P = testing::kPanelRoot;  // short, for the tables

struct Case {
    std::string input;
    std::optional<std::string> result;
};

void expect_translation(const Case& c) {
    auto address = translate_link(c.input);
    if (c.result) {
        ASSERT_TRUE(address.has_value()) << c.input;
        EXPECT_EQ(address->href(), *c.result) << c.input;
    } else {
        EXPECT_FALSE(address.has_value()) << c.input << " -> " << address->href();
    }
}

TEST(TranslateLink, DocumentedCases) {
    const Case cases[] = {
        {"ostrelka://gorevler", P + "/gorevler"},
        {"ostrelka://", P + "/panel"},
        {"ostrelka:///", P + "/panel"},
        {"OSTRELKA://Gorevler/12", P + "/Gorevler/12"},
        {"OsTrElKa://gorevler", P + "/gorevler"},
        {"ostrelka://gorevler/?id=5", P + "/gorevler?id=5"},
        {"ostrelka://gorevler/12/", P + "/gorevler/12"},
        {"ostrelka:////mesajlar///", P + "/mesajlar"},
        {"ostrelka://mesajlar#son", P + "/mesajlar#son"},
        {"ostrelka://?sekme=2", P + "/?sekme=2"},
        {"ostrelka://a/?b/?c", P + "/a?b/?c"},
        {"ostrelka://a.b-c_d/E9", P + "/a.b-c_d/E9"},
        {"ostrelka://takvim?ay=ş", P + "/takvim?ay=%C5%9F"},
        {"ostrelka://a?q=%3Cb%3E", P + "/a?q=%3Cb%3E"},
        {"ostrelka://a?x=&=%+,;:!$*()~[]?#y#z", P + "/a?x=&=%+,;:!$*()~[]?#y#z"},
        {"ostrelka://a/../b", std::nullopt},
        {"ostrelka://a..b", std::nullopt},
        {"ostrelka://a//b", std::nullopt},
        {"ostrelka://a%20b", std::nullopt},
        {"ostrelka://a:b", std::nullopt},
        {"ostrelka://ş", std::nullopt},
        {"ostrelka://a?q=x y", std::nullopt},
        {"ostrelka://a?q=<b>", std::nullopt},
        {"ostrelka:gorevler", std::nullopt},
        {"ostrelkax://gorevler", std::nullopt},
        {"https://gorevler", std::nullopt},
        {"ostrelka:/", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) expect_translation(c);
}

TEST(TranslateLink, RefusesForbiddenCharactersAnywhereAfterThePrefix) {
    const struct {
        const char* name;
        std::string character;
    } forbidden[] = {
        {"U+0000 null", std::string(1, '\0')},
        {"U+0009 tab", "\t"},
        {"U+000A line feed", "\n"},
        {"U+000D carriage return", "\r"},
        {"U+007F delete", "\x7f"},
        {"U+0085 next line", "\xc2\x85"},
        {"U+009F, the last C1 control", "\xc2\x9f"},
        {"U+0020 space", " "},
        {"U+00A0 no-break space", "\xc2\xa0"},
        {"U+1680 Ogham space mark", "\xe1\x9a\x80"},
        {"U+2000 en quad", "\xe2\x80\x80"},
        {"U+200A hair space", "\xe2\x80\x8a"},
        {"U+2028 line separator", "\xe2\x80\xa8"},
        {"U+2029 paragraph separator", "\xe2\x80\xa9"},
        {"U+202F narrow no-break space", "\xe2\x80\xaf"},
        {"U+205F medium mathematical space", "\xe2\x81\x9f"},
        {"U+3000 ideographic space", "\xe3\x80\x80"},
        {"quotation mark", "\""},
        {"apostrophe", "'"},
        {"less-than sign", "<"},
        {"greater-than sign", ">"},
        {"at sign", "@"},
        {"backslash", "\\"},
    };
    for (const auto& [name, character] : forbidden) {
        SCOPED_TRACE(name);
        expect_translation({"ostrelka://a?q=" + character, std::nullopt});
        expect_translation({"ostrelka://a#" + character, std::nullopt});
        expect_translation({"ostrelka://a" + character + "b", std::nullopt});
    }
    // White space that is not forbidden: U+200B is no White_Space character.
    expect_translation({"ostrelka://a?q=\xe2\x80\x8b", P + "/a?q=%E2%80%8B"});
}

TEST(TranslateLink, RefusesMalformedUtf8) {
    const struct {
        const char* name;
        const char* bytes;
    } cases[] = {
        {"a byte that starts nothing", "\xff"},
        {"a lead byte alone", "\xc3"},
        {"overlong", "\xc0\xaf"},
        {"a surrogate", "\xed\xa0\x80"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80"},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        expect_translation({std::string("ostrelka://a?q=") + bytes, std::nullopt});
    }
}

TEST(TranslateLink, LengthLimitIsTwoThousandBytesIncludingThePrefix) {
    std::string link = "ostrelka://a?q=";
    link.append(2000 - link.size(), 'x');
    ASSERT_EQ(link.size(), 2000u);
    ASSERT_TRUE(translate_link(link).has_value());
    EXPECT_EQ(translate_link(link)->href(), P + "/" + link.substr(11));
    expect_translation({link + "x", std::nullopt});
}

}  // namespace
}  // namespace ostrelka::links
