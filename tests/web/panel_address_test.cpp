#include "web/panel_address.h"
#include "web/external_opener.h"
#include "web/sign_in_address.h"

#include <gtest/gtest.h>

#include "fake_shell.h"
#include "support/case_name.h"
#include "support/panel.h"

namespace ostrelka::web {
namespace {

url::Url parsed(const std::string& text) {
    auto address = url::Url::parse(text);
    EXPECT_TRUE(address.ok()) << text;
    return std::move(address).value();
}

TEST(PanelAddress, FixedAddresses) {
    EXPECT_EQ(panel_root_address(), testing::kPanelRoot);
    EXPECT_EQ(panel_start_address(), testing::kPanelRoot + "/panel");
    EXPECT_EQ(profile_page_address(), testing::kPanelRoot + "/profil");
}

TEST(PanelAddress, RecognisesPanelPagesOnTheParsedFormWithTheBridgesStricterPortRule) {
    struct Case {
        std::string address;
        bool panel;
        bool on_default_port;
    } cases[] = {
        {testing::kPanelRoot + "/panel", true, true},
        {"HTTPS://" + testing::upper_case(testing::kPanelHost) + "/panel", true, true},
        {testing::kPanelRoot + ":443/x", true, true},  // the default port, written out
        {testing::kPanelRoot + ":8443/x", true, false},
        {"https://user:pw@" + testing::kPanelHost + "/", true, true},
        {testing::kPanelRoot, true, true},
        {"http://" + testing::kPanelHost + "/panel", false, false},
        {"https://a." + testing::kPanelHost + "/panel", false, false},
        {testing::kPanelRoot + "./panel", false, false},
        {testing::kPanelRoot + "@evil.example/", false, false},
        {"wss://" + testing::kPanelHost + "/", false, false},
        {"file:///panel", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_panel_address(parsed(c.address)), c.panel) << c.address;
        EXPECT_EQ(is_panel_address_on_default_port(parsed(c.address)), c.on_default_port)
            << c.address;
    }
}

TEST(SignInAddress, RecognisesGoogleSignInOnAnySchemeButNotSubdomains) {
    EXPECT_TRUE(is_google_sign_in_address(parsed("https://accounts.google.com/signin?x=1")));
    EXPECT_TRUE(is_google_sign_in_address(parsed("http://accounts.google.com:8080/")));
    EXPECT_FALSE(is_google_sign_in_address(parsed("https://x.accounts.google.com/")));
    EXPECT_FALSE(is_google_sign_in_address(parsed("https://google.com/")));
    EXPECT_FALSE(is_google_sign_in_address(parsed("mailto:accounts.google.com")));
}

struct HandoffCase {
    const char* text;
    const char* handed_over;  // nullptr: nothing is handed over

    friend void PrintTo(const HandoffCase& c, std::ostream* os) {
        *os << ::testing::PrintToString(c.text);
    }
};

const HandoffCase kHandoffs[] = {
    {"HTTP://WWW.Example.COM", "http://www.example.com/"},
    {"https://www.example.com/profil", "https://www.example.com/profil"},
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

class OpenExternally : public ::testing::TestWithParam<HandoffCase> {};

TEST_P(OpenExternally, PassesOnlyTheFourSchemesInSerializedForm) {
    const auto& c = GetParam();
    auto shell = std::make_shared<testing::FakeShell>();
    open_externally(shell, c.text);
    if (c.handed_over) {
        EXPECT_EQ(shell->opened, std::vector<std::string>{c.handed_over});
    } else {
        EXPECT_TRUE(shell->opened.empty());
    }
}

// Named after the address itself.
INSTANTIATE_TEST_SUITE_P(Addresses, OpenExternally, ::testing::ValuesIn(kHandoffs),
                         testing::RowName<&HandoffCase::text>{});

}  // namespace
}  // namespace ostrelka::web
