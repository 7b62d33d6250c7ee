#include "web/panel_address.h"

#include <gtest/gtest.h>

#include "fake_shell.h"

namespace ostrelka::web {
namespace {

url::Url parsed(const char* text) {
    auto address = url::Url::parse(text);
    EXPECT_TRUE(address.ok()) << text;
    return std::move(address).value();
}

TEST(PanelAddress, FixedAddresses) {
    EXPECT_EQ(panel_root_address(), "https://panel.localhost");
    EXPECT_EQ(panel_start_address(), "https://panel.localhost/panel");
    EXPECT_EQ(profile_page_address(), "https://panel.localhost/profil");
}

TEST(PanelAddress, RecognisesPanelPagesOnTheParsedForm) {
    struct Case {
        const char* address;
        bool panel;
    } cases[] = {
        {"https://panel.localhost/panel", true},
        {"HTTPS://PANEL.LOCALHOST/panel", true},
        {"https://panel.localhost:8443/x", true},  // the port plays no part
        {"https://user:pw@panel.localhost/", true},
        {"https://panel.localhost", true},
        {"http://panel.localhost/panel", false},
        {"https://a.panel.localhost/panel", false},
        {"https://panel.localhost./panel", false},
        {"https://panel.localhost@evil.example/", false},
        {"wss://panel.localhost/", false},
        {"file:///panel", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_panel_address(parsed(c.address)), c.panel) << c.address;
}

TEST(PanelAddress, RecognisesGoogleSignInOnAnySchemeButNotSubdomains) {
    EXPECT_TRUE(is_google_sign_in_address(parsed("https://accounts.google.com/signin?x=1")));
    EXPECT_TRUE(is_google_sign_in_address(parsed("http://accounts.google.com:8080/")));
    EXPECT_FALSE(is_google_sign_in_address(parsed("https://x.accounts.google.com/")));
    EXPECT_FALSE(is_google_sign_in_address(parsed("https://google.com/")));
    EXPECT_FALSE(is_google_sign_in_address(parsed("mailto:accounts.google.com")));
}

TEST(OpenExternally, HandsOverOnlyTheFourSchemesInSerializedForm) {
    struct Case {
        const char* text;
        const char* handed_over;  // nullptr: nothing is handed over
    } cases[] = {
        {"HTTP://WWW.Example.COM", "http://www.example.com/"},
        {"https://panel.localhost/profil", "https://panel.localhost/profil"},
        {"mailto:destek@dorvane.example", "mailto:destek@dorvane.example"},
        {"tel:+905551112233", "tel:+905551112233"},
        {"javascript:alert(1)", nullptr},
        {"file:///etc/passwd", nullptr},
        {"data:text/html,x", nullptr},
        {"ftp://example.com/", nullptr},
        {"ostrelka://gorevler", nullptr},
        {"/relative/path", nullptr},
        {"plain words", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        auto shell = std::make_shared<testing::FakeShell>();
        open_externally(shell, c.text);
        if (c.handed_over) {
            EXPECT_EQ(shell->opened, std::vector<std::string>{c.handed_over}) << c.text;
        } else {
            EXPECT_TRUE(shell->opened.empty()) << c.text;
        }
    }
}

}  // namespace
}  // namespace ostrelka::web
