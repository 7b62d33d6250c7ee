// The URL parser with the system's IdnToAscii as its IDNA step, on the Web Platform Tests' host
// conversion data. Where Windows (here Wine) answers differently from the ICU build, the entry is
// listed with the reason; an entry that starts to pass is reported, so the list stays true.
#include <gtest/gtest.h>

#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "url/wpt_data.h"

namespace ostrelka::url {
namespace {

using nlohmann::json;

struct KnownDifference {
    const char* input;
    const char* reason;
};

// Wine 8's IdnToAscii follows IDNA2003 with its DNS rules rather than UTS #46 as URLs use it.
constexpr const char* kTransitionalSharpS = "maps U+00DF to \"ss\" instead of keeping it";
constexpr const char* kHyphens =
    "refuses a label with a hyphen at its start, its end or in places 3-4";
constexpr const char* kPunycodeInput = "refuses a label that is already Punycode";
constexpr const char* kLabelLength = "refuses a label longer than 63 bytes";
constexpr const char* kNoBidiRule = "does not apply the Bidi Rule";
constexpr const char* kJoinersDropped =
    "drops ZERO WIDTH JOINER and NON-JOINER instead of keeping them";

const std::vector<KnownDifference> kKnownDifferences = {
    {"a\u2020--", kHyphens},
    {"-x.xn--zca", kHyphens},
    {"-x.\u00DF", kTransitionalSharpS},
    {"x-.xn--zca", kHyphens},
    {"x-.\u00DF", kTransitionalSharpS},
    {"x..xn--zca", kPunycodeInput},
    {"x..\u00DF", kTransitionalSharpS},
    {"xn--zca.xn--zca", kPunycodeInput},
    {"xn--zca.\u00DF", kPunycodeInput},
    {"ab--c.xn--zca", kPunycodeInput},
    {"ab--c.\u00DF", kTransitionalSharpS},
    {"\u064Aa", kNoBidiRule},
    {"xn--a-yoc", kNoBidiRule},
    {"\u0DC1\u0DCA\u200D\u0DBB\u0DD3", kJoinersDropped},
    {"\u0646\u0627\u0645\u0647\u200C\u0627\u06CC", kJoinersDropped},
    {"x01234567890123456789012345678901234567890123456789012345678901\u2020", kLabelLength},
    {"x01234567890123456789012345678901234567890123456789012345678901x.xn--zca", kLabelLength},
    {"x01234567890123456789012345678901234567890123456789012345678901x.\u00DF", kLabelLength},
    {"01234567890123456789012345678901234567890123456789."
     "01234567890123456789012345678901234567890123456789."
     "01234567890123456789012345678901234567890123456789."
     "01234567890123456789012345678901234567890123456789."
     "0123456789012345678901234567890123456789012345678.xn--zca",
     kPunycodeInput},
    {"01234567890123456789012345678901234567890123456789."
     "01234567890123456789012345678901234567890123456789."
     "01234567890123456789012345678901234567890123456789."
     "01234567890123456789012345678901234567890123456789."
     "0123456789012345678901234567890123456789012345678.\u00DF",
     kTransitionalSharpS},
};

const KnownDifference* known_difference(const std::string& input) {
    for (const auto& entry : kKnownDifferences) {
        if (input == entry.input) return &entry;
    }
    return nullptr;
}

TEST(WindowsIdna, ToAsciiDataMatchesExceptTheListedDifferences) {
    int passed = 0;
    int differing = 0;
    for (const json& entry : load_wpt_data("toascii.json")) {
        if (!entry.is_object()) continue;
        const auto input = entry["input"].get<std::string>();
        const auto problem = check_toascii_entry(entry);
        if (const auto* known = known_difference(input)) {
            EXPECT_FALSE(problem.empty()) << json(input).dump() << " passes now; unlist it";
            ++differing;
            std::cout << "  differs " << json(input).dump() << ": " << known->reason << "\n";
        } else {
            EXPECT_EQ(problem, "") << json(input).dump();
            if (problem.empty()) ++passed;
        }
    }
    std::cout << "toascii.json with IdnToAscii: " << passed << " as on Linux, " << differing
              << " different" << std::endl;
}

}  // namespace
}  // namespace ostrelka::url
