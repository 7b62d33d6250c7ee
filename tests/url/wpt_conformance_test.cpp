// Runs every entry of the Web Platform Tests URL data against the parser and prints the tally.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "url/url.h"

namespace ostrelka::url {
namespace {

using nlohmann::json;

// Entries this parser does not pass, by data file and input, with the reason. Each is counted
// as skipped rather than failed. Empty: every entry passes, including the one whose input has
// unpaired surrogates (see replace_unpaired_surrogates).
struct KnownFailure {
    const char* file;
    const char* input;
    const char* reason;
};
const std::vector<KnownFailure> kKnownFailures = {};

const KnownFailure* known_failure(const std::string& file, const std::string& input) {
    for (const auto& entry : kKnownFailures) {
        if (file == entry.file && input == entry.input) return &entry;
    }
    return nullptr;
}

// The data is written for an API taking UTF-16 strings, where an unpaired surrogate arrives as
// U+FFFD; turning those escapes into "\uFFFD" is that same conversion, and makes the text
// valid input for a strict JSON reader.
std::string replace_unpaired_surrogates(const std::string& text) {
    const auto surrogate_at = [&text](std::size_t at, unsigned low, unsigned high) {
        if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return false;
        const unsigned value =
            static_cast<unsigned>(std::stoul(text.substr(at + 2, 4), nullptr, 16));
        return value >= low && value <= high;
    };
    std::string output;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            output += text[i];
            continue;
        }
        if (surrogate_at(i, 0xD800, 0xDBFF) && surrogate_at(i + 6, 0xDC00, 0xDFFF)) {
            output.append(text, i, 12);
            i += 11;
        } else if (surrogate_at(i, 0xD800, 0xDFFF)) {
            output += "\\uFFFD";
            i += 5;
        } else {
            output.append(text, i, 2);  // a whole escape, so an escaped backslash never starts one
            ++i;
        }
    }
    return output;
}

json load(const std::string& name) {
    std::ifstream file(std::string(OSTRELKA_TEST_DATA) + "/wpt/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return json::parse(replace_unpaired_surrogates(text.str()));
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

std::string check_toascii_entry(const json& entry) {
    const auto input = entry["input"].get<std::string>();
    auto parsed = Url::parse("https://" + input + "/x");
    if (entry["output"].is_null()) {
        return parsed ? "parsed with host " + parsed->host() + " but must fail" : "";
    }
    if (!parsed) return "failed: " + parsed.error().message;
    const auto expected = entry["output"].get<std::string>();
    if (parsed->host() != expected || parsed->hostname() != expected) {
        return "host \"" + parsed->host() + "\", hostname \"" + parsed->hostname() + "\", want \"" +
               expected + "\"";
    }
    return "";
}

template <class Check>
Tally run_file(const std::string& name, Check check) {
    Tally tally;
    for (const json& entry : load(name)) {
        if (!entry.is_object()) continue;  // a comment
        const auto input = entry["input"].get<std::string>();
        if (const KnownFailure* skip = known_failure(name, input)) {
            std::cout << "  skipped " << json(input).dump() << ": " << skip->reason << "\n";
            ++tally.skipped;
            continue;
        }
        const std::string problem = check(entry);
        if (problem.empty()) {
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

TEST(WptConformance, EveryEntryOfBothDataFiles) {
    Tally total;
    total.add(run_file("urltestdata.json", check_url_entry));
    total.add(run_file("toascii.json", check_toascii_entry));
    std::cout << "WPT url: " << total.passed << " passed, " << total.failed << " failed, "
              << total.skipped << " skipped" << std::endl;
    EXPECT_EQ(total.failed, 0);
}

}  // namespace
}  // namespace ostrelka::url
