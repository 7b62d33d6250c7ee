#include "web/shown_origin.h"

#include <gtest/gtest.h>

#include <string>

#include "support/case_name.h"
#include "support/panel.h"

namespace ostrelka::web {
namespace {

struct OriginCase {
    const char* name;
    std::string address;
    std::string unicode_host;
    bool certificate_error;
    std::optional<std::string> text;

    friend void PrintTo(const OriginCase& c, std::ostream* os) {
        *os << c.address << (c.certificate_error ? " with a certificate error" : "");
    }
};

const OriginCase kOrigins[] = {
    {"a_panel_page", testing::kPanelRoot + "/panel", testing::kPanelHost, false, std::nullopt},
    {"a_panel_page_on_another_port", testing::kPanelRoot + ":8443/gorevler", testing::kPanelHost,
     false, std::nullopt},
    {"the_start_page", testing::kStartPageAddress, "", false, std::nullopt},
    {"another_site", "https://example.org/giris", "example.org", false, "example.org"},
    {"another_site_on_another_port", "https://example.org:8443/", "example.org", false,
     "example.org:8443"},
    // A look-alike host in another script shows both forms.
    {"a_look_alike_host", "https://xn--pnel-53d.example/", "pаnel.example", false,
     "pаnel.example (xn--pnel-53d.example)"},
    {"an_international_host", "https://xn--rnek-4qa.com/", "örnek.com", false,
     "örnek.com (xn--rnek-4qa.com)"},
    {"the_panel_host_without_tls", "http://" + testing::kPanelHost + "/panel", testing::kPanelHost,
     false, "Güvenli değil · " + testing::kPanelHost},
    {"another_site_without_tls", "http://example.org/", "example.org", false,
     "Güvenli değil · example.org"},
    {"a_certificate_error", "https://example.org/", "example.org", true,
     "Sertifika hatası · example.org"},
    {"an_ip_address", "https://192.168.1.10/", "192.168.1.10", false, "192.168.1.10"},
    {"about_blank", "about:blank", "", false, "about:"},
    {"a_data_address", "data:text/html,x", "", false, "data:"},
};

class ShownOrigin : public ::testing::TestWithParam<OriginCase> {};

TEST_P(ShownOrigin, NamesEveryPageButThePanelsAndTheProgramsOwn) {
    const auto& c = GetParam();
    const auto address = url::Url::parse(c.address);
    ASSERT_TRUE(address) << c.address;
    EXPECT_EQ(shown_origin_text(*address, c.unicode_host, c.certificate_error), c.text)
        << c.address;
}

INSTANTIATE_TEST_SUITE_P(Pages, ShownOrigin, ::testing::ValuesIn(kOrigins), testing::RowName<>{});

}  // namespace
}  // namespace ostrelka::web
