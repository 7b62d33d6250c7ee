// Every address our parser accepts reaches the web engine, meaning what it meant.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "shell/common/url_conversion.h"

namespace ostrelka::shell {
namespace {

struct Conversion {
    const char* address;
    const char* engine_receives;  // what the web engine is given
};

void PrintTo(const Conversion& conversion, std::ostream* out) {
    *out << conversion.address;
}

class UrlConversion : public testing::TestWithParam<Conversion> {};

TEST_P(UrlConversion, KeepsTheAddressAndItsMeaning) {
    const auto parsed = url::Url::parse(GetParam().address);
    ASSERT_TRUE(parsed) << GetParam().address;
    const QUrl converted = to_qurl(*parsed);
    ASSERT_TRUE(converted.isValid()) << converted.errorString().toStdString();
    EXPECT_EQ(serialized(converted), GetParam().engine_receives);
    const auto back = from_qurl(converted);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->host(), parsed->host());
}

INSTANTIATE_TEST_SUITE_P(
    AddressesTheStandardLeavesAsWritten, UrlConversion,
    testing::Values(Conversion{"https://panel.localhost/gorevler",
                               "https://panel.localhost/gorevler"},
                    Conversion{"https://panel.localhost/ara?q={\"durum\":1}",
                               "https://panel.localhost/ara?q=%7B%22durum%22:1%7D"},
                    Conversion{"https://panel.localhost/a|b^c?x=1|2^3#{z}",
                               "https://panel.localhost/a%7Cb%5Ec?x=1%7C2%5E3#%7Bz%7D"},
                    Conversion{"https://panel.localhost/?indirim=100%",
                               "https://panel.localhost/?indirim=100%25"},
                    // A lone "%" must not turn the real escapes beside it into text (an escaped
                    // unreserved character may come back as itself, which means the same).
                    Conversion{"https://panel.localhost/%41%?b=%zz&c=%4&d=%2F",
                               "https://panel.localhost/A%25?b=%25zz&c=%254&d=%2F"},
                    Conversion{"https://panel.localhost/%C3%BC?%E2%80%A6",
                               "https://panel.localhost/%C3%BC?%E2%80%A6"},
                    Conversion{"https://[::1]:8443/x", "https://[::1]:8443/x"},
                    Conversion{"mailto:destek@dorvane.example?subject=a b",
                               "mailto:destek@dorvane.example?subject=a%20b"}));

}  // namespace
}  // namespace ostrelka::shell
