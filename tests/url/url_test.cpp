// Behaviour the rest of the program relies on that the conformance data does not reach.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "url/url.h"

namespace ostrelka::url {
namespace {

TEST(UrlParse, FailureCarriesADescription) {
    for (const char* input : {"", "no scheme", "https://", "http://a:99999/", "http://[::1/",
                              "https://exa mple.com/", "http://1.2.3.4.5/"}) {
        auto parsed = Url::parse(input);
        ASSERT_FALSE(parsed.ok()) << input;
        EXPECT_FALSE(parsed.error().message.empty()) << input;
    }
}

TEST(UrlParse, RawAccessors) {
    struct Case {
        const char* input;
        const char* scheme;
        bool has_host;
        std::optional<std::uint16_t> port;
        bool opaque_path;
    };
    const Case cases[] = {
        {"HTTPS://Panel.Localhost/panel", "https", true, std::nullopt, false},
        {"https://panel.localhost:443/", "https", true, std::nullopt, false},
        {"https://panel.localhost:8443/", "https", true, 8443, false},
        {"http://h:0/", "http", true, 0, false},
        {"file:///etc/hosts", "file", true, std::nullopt, false},
        {"mailto:someone@example.com", "mailto", false, std::nullopt, true},
        {"tel:+905551112233", "tel", false, std::nullopt, true},
        {"ostrelka://gorevler", "ostrelka", true, std::nullopt, false},
        {"ostrelka:/gorevler", "ostrelka", false, std::nullopt, false},
    };
    for (const auto& c : cases) {
        auto parsed = Url::parse(c.input);
        ASSERT_TRUE(parsed.ok()) << c.input;
        EXPECT_EQ(parsed->scheme(), c.scheme) << c.input;
        EXPECT_EQ(parsed->has_host(), c.has_host) << c.input;
        EXPECT_EQ(parsed->port_number(), c.port) << c.input;
        EXPECT_EQ(parsed->has_opaque_path(), c.opaque_path) << c.input;
    }
}

// Input arrives as bytes; the conformance data can only hold well-formed text.
TEST(UrlParse, IllFormedUtf8BecomesReplacementCharacters) {
    const struct {
        const char* name;
        std::string input;
        const char* href;
    } cases[] = {
        {"a byte that starts nothing, in the path", "https://h/\xFF", "https://h/%EF%BF%BD"},
        {"a lead byte alone, in the query", "https://h/?\xC3", "https://h/?%EF%BF%BD"},
        {"a sequence cut short, in the fragment", "https://h/#\xE2\x82", "https://h/#%EF%BF%BD"},
        {"an encoded surrogate", "https://h/\xED\xA0\x80", "https://h/%EF%BF%BD%EF%BF%BD%EF%BF%BD"},
        {"a well-formed four-byte character", "https://h/\xF0\x9F\x98\x80",
         "https://h/%F0%9F%98%80"},
        {"an overlong lead byte in an opaque host", "sc://\xC0/", "sc://%EF%BF%BD/"},
        {"a NUL byte", std::string("https://h/a\0b", 13), "https://h/a%00b"},
    };
    for (const auto& c : cases) {
        auto parsed = Url::parse(c.input);
        ASSERT_TRUE(parsed.ok()) << c.name;
        EXPECT_EQ(parsed->href(), c.href) << c.name;
    }
    EXPECT_FALSE(Url::parse("https://\xFF/").ok());
    EXPECT_FALSE(Url::parse("https://h%FF/").ok());
}

// Only literal spaces go, and all of them, even when nothing else is left of the path.
TEST(UrlParse, OpaquePathDropsTheSpacesEndingItBeforeQueryOrFragment) {
    const struct {
        const char* input;
        const char* href;
    } cases[] = {
        {"sc:  ?q", "sc:?q"},
        {"sc:a%20 #f", "sc:a%20#f"},
        {"sc:a \t ?q#f", "sc:a?q#f"},
    };
    for (const auto& c : cases) {
        auto parsed = Url::parse(c.input);
        ASSERT_TRUE(parsed.ok()) << c.input;
        EXPECT_EQ(parsed->href(), c.href) << c.input;
    }
}

std::string repeated(std::string_view text, int count) {
    std::string output;
    for (int i = 0; i < count; ++i) output += text;
    return output;
}

// Long international hosts are converted a piece at a time; the outcome must not depend on
// where the pieces are cut.
TEST(UrlParse, LongInternationalHostsConvertLabelByLabel) {
    auto many = Url::parse("https://" + repeated("\xC3\xA9.", 300) + "example/");
    ASSERT_TRUE(many.ok());
    EXPECT_EQ(many->hostname(), repeated("xn--9ca.", 300) + "example");

    auto trailing_dot = Url::parse("https://" + repeated("\xC3\xA9.", 300) + "/");
    ASSERT_TRUE(trailing_dot.ok());
    EXPECT_EQ(trailing_dot->hostname(), repeated("xn--9ca.", 300));

    auto digit_labels = Url::parse("https://" + repeated("1.", 300) + "\xD9\x8A/");
    ASSERT_TRUE(digit_labels.ok());
    EXPECT_EQ(digit_labels->hostname(), repeated("1.", 300) + "xn--mhb");

    EXPECT_FALSE(Url::parse("https://" + repeated("\xC3\xA9.", 300) + "\xEF\xBF\xBD/").ok());
    EXPECT_FALSE(Url::parse("https://" + repeated("\xC3\xA9.", 300) +
                            "\xD9\x8A"
                            "a/")
                     .ok());
}

TEST(UrlParse, ParsedUrlServesAsBaseIncludingItsComponents) {
    auto base = Url::parse("https://user:pw@panel.localhost:8443/a/b/c?q=1#f");
    ASSERT_TRUE(base.ok());
    const struct {
        const char* input;
        const char* href;
    } cases[] = {
        {"", "https://user:pw@panel.localhost:8443/a/b/c?q=1"},
        {"#g", "https://user:pw@panel.localhost:8443/a/b/c?q=1#g"},
        {"?r", "https://user:pw@panel.localhost:8443/a/b/c?r"},
        {"../d", "https://user:pw@panel.localhost:8443/a/d"},
        {"/x", "https://user:pw@panel.localhost:8443/x"},
        {"//other/", "https://other/"},
    };
    for (const auto& c : cases) {
        auto parsed = Url::parse(c.input, &base.value());
        ASSERT_TRUE(parsed.ok()) << c.input;
        EXPECT_EQ(parsed->href(), c.href) << c.input;
    }
}

}  // namespace
}  // namespace ostrelka::url
