// Runs every entry of the Web Platform Tests URL data against the parser and prints the tally.
#include <gtest/gtest.h>

#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "url/url.h"
#include "url/wpt_data.h"

#if !defined(_WIN32)
#include <unicode/uvernum.h>
#endif

namespace ostrelka::url {
namespace {

using nlohmann::json;

// Entries this parser does not pass, by data file and input, with the reason. Each is counted
// as skipped rather than failed, and reported as a failure once it passes, so that the list
// cannot outlive its reason. All of them come from IdnaTestV2.json, whose IDNA mapping data is
// newer than that of Debian 12's ICU 72 (Unicode 15.0): each input holds a code point that ICU
// maps differently, and replacing just those code points by their newer mapping makes the
// parser produce the expected host. An ICU with Unicode 15.1's data (ICU 74 and later, Debian 13's
// ICU 76) passes them all; the Windows system's IDNA, as Wine has it, does not.
#if defined(_WIN32) || U_ICU_VERSION_MAJOR_NUM < 74
constexpr bool kIdnaDataOlderThanTheTests = true;
#else
constexpr bool kIdnaDataOlderThanTheTests = false;
#endif
struct KnownFailure {
    const char* file;
    const char* input;
    const char* reason;
};

constexpr const char* kSharpSCapital =
    "ICU 72 (Unicode 15.0) maps U+1E9E to \"ss\"; newer IDNA data maps it to U+00DF";
constexpr const char* kGeorgianCapitals =
    "ICU 72 (Unicode 15.0) disallows the Georgian capitals U+10A0..U+10C5; newer IDNA data maps "
    "them to U+2D00..U+2D25";
constexpr const char* kPalochka =
    "ICU 72 (Unicode 15.0) disallows U+04C0; newer IDNA data maps it to U+04CF";
constexpr const char* kTurnedCapitalF =
    "ICU 72 (Unicode 15.0) disallows U+2132; newer IDNA data maps it to U+214E";
constexpr const char* kReversedCapitalC =
    "ICU 72 (Unicode 15.0) disallows U+2183; newer IDNA data maps it to U+2184";
constexpr const char* kCjkCompatibility =
    "ICU 72 (Unicode 15.0) disallows U+2F868, U+2F874, U+2F91F, U+2F95F and U+2F9BF; newer IDNA "
    "data maps them to U+36FC, U+5F53, U+243AB, U+7AEE and U+45D7";
constexpr const char* kFillersIgnored =
    "ICU 72 (Unicode 15.0) disallows U+115F, U+1160, U+17B4, U+1D175 and U+FFA0; newer IDNA data "
    "ignores them";

const std::vector<KnownFailure> kKnownFailures = {
    {"IdnaTestV2.json", "FA\u1E9E.de", kSharpSCapital},
    {"IdnaTestV2.json", "FA\u1E9E.DE", kSharpSCapital},
    {"IdnaTestV2.json", "\uF951\U0002F868\U0002F874\U0002F91F\U0002F95F\U0002F9BF",
     kCjkCompatibility},
    {"IdnaTestV2.json", "=\u0338\u1899>\u0338.\u1109\u1169\u11BE-\u1874\u10A0", kGeorgianCapitals},
    {"IdnaTestV2.json", "\u2260\u1899\u226F.\uC1A3-\u1874\u10A0", kGeorgianCapitals},
    {"IdnaTestV2.json", "\U0001E925\U000E016E\uFF0E\u1844\u10AE", kGeorgianCapitals},
    {"IdnaTestV2.json", "\U0001E925\U000E016E.\u1844\u10AE", kGeorgianCapitals},
    {"IdnaTestV2.json", "\U0001E903\U000E016E.\u1844\u10AE", kGeorgianCapitals},
    {"IdnaTestV2.json", "\U0001E903.\u1844\u10AE", kGeorgianCapitals},
    {"IdnaTestV2.json", "\U0001E903\U000E016E\uFF0E\u1844\u10AE", kGeorgianCapitals},
    {"IdnaTestV2.json", "\U0001E925.\u1844\u10AE", kGeorgianCapitals},
    {"IdnaTestV2.json", "\u00DF\uFF61\U000102F3\u10AC\u0FB8", kGeorgianCapitals},
    {"IdnaTestV2.json", "\u00DF\u3002\U000102F3\u10AC\u0FB8", kGeorgianCapitals},
    {"IdnaTestV2.json", "SS\u3002\U000102F3\u10AC\u0FB8", kGeorgianCapitals},
    {"IdnaTestV2.json", "Ss\u3002\U000102F3\u10AC\u0FB8", kGeorgianCapitals},
    {"IdnaTestV2.json", "SS.\U000102F3\u10AC\u0FB8", kGeorgianCapitals},
    {"IdnaTestV2.json", "Ss.\U000102F3\u10AC\u0FB8", kGeorgianCapitals},
    {"IdnaTestV2.json", "SS\uFF61\U000102F3\u10AC\u0FB8", kGeorgianCapitals},
    {"IdnaTestV2.json", "Ss\uFF61\U000102F3\u10AC\u0FB8", kGeorgianCapitals},
    {"IdnaTestV2.json", "\u10BA\U000102F8\U000E0104\u3002\U0001D7DD\uD7F6\u103A",
     kGeorgianCapitals},
    {"IdnaTestV2.json", "\u10BA\U000102F8\U000E0104\u30025\uD7F6\u103A", kGeorgianCapitals},
    {"IdnaTestV2.json", "\u10BA\U000102F8.5\uD7F6\u103A", kGeorgianCapitals},
    {"IdnaTestV2.json", "\uA846\u3002\u2183\u0FB5\uB1AE-", kReversedCapitalC},
    {"IdnaTestV2.json", "\uA846\u3002\u2183\u0FB5\u1102\u116A\u11C1-", kReversedCapitalC},
    {"IdnaTestV2.json", "\u2132\u17D2.=\u0338", kTurnedCapitalF},
    {"IdnaTestV2.json", "\u2132\u17D2.\u2260", kTurnedCapitalF},
    {"IdnaTestV2.json", "\uA9D0\u04C0\u1BAA\u08F6\uFF0E\uB235", kPalochka},
    {"IdnaTestV2.json", "\uA9D0\u04C0\u1BAA\u08F6\uFF0E\u1102\u116F\u11BC", kPalochka},
    {"IdnaTestV2.json", "\uA9D0\u04C0\u1BAA\u08F6.\uB235", kPalochka},
    {"IdnaTestV2.json", "\uA9D0\u04C0\u1BAA\u08F6.\u1102\u116F\u11BC", kPalochka},
    {"IdnaTestV2.json", "\u3002\u3002\u10A3\u226F", kGeorgianCapitals},
    {"IdnaTestV2.json", "\u3002\u3002\u10A3>\u0338", kGeorgianCapitals},
    {"IdnaTestV2.json", "\u06B9\uFF0E\u1873\u115F", kFillersIgnored},
    {"IdnaTestV2.json", "\u06B9.\u1873\u115F", kFillersIgnored},
    {"IdnaTestV2.json", "SS\uAAF6\u18A5.\u22B6\u10C1\u10B6", kGeorgianCapitals},
    {"IdnaTestV2.json", "Ss\uAAF6\u18A5.\u22B6\u10C1\u2D16", kGeorgianCapitals},
    {"IdnaTestV2.json", "\u10BA.\u03A3", kGeorgianCapitals},
    {"IdnaTestV2.json", "\u10BA.\u03C2", kGeorgianCapitals},
    {"IdnaTestV2.json", "\u10BA.\u03C3", kGeorgianCapitals},
    {"IdnaTestV2.json", "\u10A1\u755D.<\u0338", kGeorgianCapitals},
    {"IdnaTestV2.json", "\u10A1\u755D.\u226E", kGeorgianCapitals},
    {"IdnaTestV2.json", "\U0001F57C\uFF0E\uFFA0", kFillersIgnored},
    {"IdnaTestV2.json", "\U0001F57C.\u1160", kFillersIgnored},
    {"IdnaTestV2.json", "\u03C2\u10C5\u3002\u075A", kGeorgianCapitals},
    {"IdnaTestV2.json", "\u03A3\u10C5\u3002\u075A", kGeorgianCapitals},
    {"IdnaTestV2.json", "\u03A3\u10C5.\u075A", kGeorgianCapitals},
    {"IdnaTestV2.json", "\U00010A57.\u10A9\u10B5", kGeorgianCapitals},
    {"IdnaTestV2.json", "\U00010A57.\u10A9\u2D15", kGeorgianCapitals},
    {"IdnaTestV2.json", "\u10B5\u3002\u06F0\u226E\u00DF\u0745", kGeorgianCapitals},
    {"IdnaTestV2.json", "\u10B5\u3002\u06F0<\u0338\u00DF\u0745", kGeorgianCapitals},
    {"IdnaTestV2.json", "\u10B5\u3002\u06F0\u226ESS\u0745", kGeorgianCapitals},
    {"IdnaTestV2.json", "\u10B5\u3002\u06F0<\u0338SS\u0745", kGeorgianCapitals},
    {"IdnaTestV2.json", "\u10B5\u3002\u06F0\u226ESs\u0745", kGeorgianCapitals},
    {"IdnaTestV2.json", "\u10B5\u3002\u06F0<\u0338Ss\u0745", kGeorgianCapitals},
    {"IdnaTestV2.json", "\u10B5.\u06F0<\u0338SS\u0745", kGeorgianCapitals},
    {"IdnaTestV2.json", "\u10B5.\u06F0\u226ESS\u0745", kGeorgianCapitals},
    {"IdnaTestV2.json", "\u10B5.\u06F0\u226ESs\u0745", kGeorgianCapitals},
    {"IdnaTestV2.json", "\u10B5.\u06F0<\u0338Ss\u0745", kGeorgianCapitals},
    {"IdnaTestV2.json", "\u10B6\u0366.", kGeorgianCapitals},
    {"IdnaTestV2.json", "\u08BB.\u10A3\U0001E012", kGeorgianCapitals},
    {"IdnaTestV2.json", "\u650C\uABED.\u1896-\u10B8", kGeorgianCapitals},
    {"IdnaTestV2.json", "\U0001F0B4\u10AB.\u226E", kGeorgianCapitals},
    {"IdnaTestV2.json", "\U0001F0B4\u10AB.<\u0338", kGeorgianCapitals},
    {"IdnaTestV2.json", "\U0001D175\u30029\U0001E008\u4B3A1.", kFillersIgnored},
    {"IdnaTestV2.json", "\u17B4.\uCB87-", kFillersIgnored},
    {"IdnaTestV2.json", "\u17B4.\u110D\u1170\u11AE-", kFillersIgnored},
    {"IdnaTestV2.json", "\u10C1\u10B16\u0318\u3002\u00DF\u1B03", kGeorgianCapitals},
    {"IdnaTestV2.json", "\u10C1\u10B16\u0318\u3002SS\u1B03", kGeorgianCapitals},
    {"IdnaTestV2.json", "\u10C1\u2D116\u0318\u3002Ss\u1B03", kGeorgianCapitals},
    {"IdnaTestV2.json", "\u10C1\u10B16\u0318.SS\u1B03", kGeorgianCapitals},
    {"IdnaTestV2.json", "\u10C1\u2D116\u0318.Ss\u1B03", kGeorgianCapitals},
};

const KnownFailure* known_failure(const std::string& file, const std::string& input) {
    if (!kIdnaDataOlderThanTheTests) return nullptr;
    for (const auto& entry : kKnownFailures) {
        if (file == entry.file && input == entry.input) return &entry;
    }
    return nullptr;
}

struct Tally {
    int passed = 0;
    int failed = 0;
    int skipped = 0;

    void add(const Tally& other) {
        passed += other.passed;
        failed += other.failed;
        skipped += other.skipped;
    }
};

// Empty when the entry passes, otherwise what differed.
std::string check_url_entry(const json& entry) {
    const auto input = entry["input"].get<std::string>();
    Expected<Url> parsed = Error{"base failed to parse"};
    if (entry["base"].is_null()) {
        parsed = Url::parse(input);
    } else {
        auto base = Url::parse(entry["base"].get<std::string>());
        if (base) parsed = Url::parse(input, &base.value());
    }
    if (entry.value("failure", false)) {
        return parsed ? "parsed as " + parsed->href() + " but must fail" : "";
    }
    if (!parsed) return "failed: " + parsed.error().message;
    const Url& url = *parsed;
    const std::pair<const char*, std::string> components[] = {
        {"href", url.href()},         {"protocol", url.protocol()}, {"username", url.username()},
        {"password", url.password()}, {"host", url.host()},         {"hostname", url.hostname()},
        {"port", url.port()},         {"pathname", url.pathname()}, {"search", url.search()},
        {"hash", url.hash()},         {"origin", url.origin()},
    };
    std::string differences;
    for (const auto& [name, actual] : components) {
        if (!entry.contains(name)) continue;
        const auto expected = entry[name].get<std::string>();
        if (actual != expected) {
            differences +=
                std::string(name) + ": got \"" + actual + "\", want \"" + expected + "\"; ";
        }
    }
    return differences;
}

// Each input is the host of "https://<input>/x"; the code points that would end the host are
// percent-encoded so that they reach the host parser.
std::string check_idna_entry(const json& entry) {
    std::string encoded;
    for (char c : entry["input"].get<std::string>()) {
        if (std::string_view(":/?#\\").find(c) != std::string_view::npos) {
            constexpr std::string_view kHex = "0123456789ABCDEF";
            encoded += {'%', kHex[static_cast<unsigned char>(c) >> 4], kHex[c & 0xF]};
        } else {
            encoded += c;
        }
    }
    auto parsed = Url::parse("https://" + encoded + "/x");
    if (entry["output"].is_null()) {
        return parsed ? "parsed with host " + parsed->host() + " but must fail" : "";
    }
    if (!parsed) return "failed: " + parsed.error().message;
    const auto expected = entry["output"].get<std::string>();
    if (parsed->host() != expected || parsed->hostname() != expected ||
        parsed->pathname() != "/x" || parsed->href() != "https://" + expected + "/x") {
        return "href \"" + parsed->href() + "\", want host \"" + expected + "\"";
    }
    return "";
}

// The empty input gives the empty domain, which no URL can carry as a host ("https:///x" has
// the host "x"), so, as in the Web Platform Tests themselves, it is not a URL test.
bool is_url_test(const json& entry) {
    return !entry["input"].get<std::string>().empty();
}

template <class Check>
Tally run_file(
    const std::string& name, Check check,
    bool (*applies)(const json&) = [](const json&) { return true; }) {
    Tally tally;
    for (const json& entry : load_wpt_data(name)) {
        if (!entry.is_object() || !applies(entry)) continue;  // a comment, or not a URL test
        const auto input = entry["input"].get<std::string>();
        const std::string problem = check(entry);
        if (const KnownFailure* skip = known_failure(name, input)) {
            if (problem.empty()) {
                ++tally.failed;
                ADD_FAILURE() << name << ": " << json(input).dump()
                              << " passes now; remove it from kKnownFailures";
            } else {
                std::cout << "  skipped " << json(input).dump() << ": " << skip->reason << "\n";
                ++tally.skipped;
            }
        } else if (problem.empty()) {
            ++tally.passed;
        } else {
            ++tally.failed;
            ADD_FAILURE() << name << ": " << entry.dump() << "\n  " << problem;
        }
    }
    std::cout << "  " << name << ": " << tally.passed << " passed, " << tally.failed << " failed, "
              << tally.skipped << " skipped\n";
    return tally;
}

TEST(WptConformance, EveryEntryOfTheDataFiles) {
    Tally total;
    total.add(run_file("urltestdata.json", check_url_entry));
    total.add(run_file("toascii.json", check_toascii_entry));
    total.add(run_file("IdnaTestV2.json", check_idna_entry, is_url_test));
    std::cout << "WPT url: " << total.passed << " passed, " << total.failed << " failed, "
              << total.skipped << " skipped" << std::endl;
    EXPECT_EQ(total.failed, 0);
}

}  // namespace
}  // namespace ostrelka::url
