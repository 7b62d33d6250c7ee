#include "web/shown_origin.h"

#include <gtest/gtest.h>

#include <string>

#include "support/panel.h"

namespace ostrelka::web {
namespace {

TEST(ShownOrigin, NamesEveryPageButThePanelsAndTheProgramsOwn) {
    struct Case {
        std::string address;
        std::string unicode_host;
        bool certificate_error;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {testing::kPanelRoot + "/panel", testing::kPanelHost, false, std::nullopt},
        {testing::kPanelRoot + ":8443/gorevler", testing::kPanelHost, false, std::nullopt},
        {testing::kStartPageAddress, "", false, std::nullopt},
        {"https://example.org/giris", "example.org", false, "example.org"},
        {"https://example.org:8443/", "example.org", false, "example.org:8443"},
        // A look-alike host in another script shows both forms.
        {"https://xn--pnel-53d.example/", "pаnel.example", false,
         "pаnel.example (xn--pnel-53d.example)"},
        {"https://xn--rnek-4qa.com/", "örnek.com", false, "örnek.com (xn--rnek-4qa.com)"},
        {"http://" + testing::kPanelHost + "/panel", testing::kPanelHost, false,
         "Güvenli değil · " + testing::kPanelHost},
        {"http://example.org/", "example.org", false, "Güvenli değil · example.org"},
        {"https://example.org/", "example.org", true, "Sertifika hatası · example.org"},
        {"https://192.168.1.10/", "192.168.1.10", false, "192.168.1.10"},
        {"about:blank", "", false, "about:"},
        {"data:text/html,x", "", false, "data:"},
    };
    for (const auto& c : cases) {
        const auto address = url::Url::parse(c.address);
        ASSERT_TRUE(address) << c.address;
        EXPECT_EQ(shown_origin_text(*address, c.unicode_host, c.certificate_error), c.text)
            << c.address;
    }
}

}  // namespace
}  // namespace ostrelka::web
