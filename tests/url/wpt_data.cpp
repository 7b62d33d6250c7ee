#include "url/wpt_data.h"

#include <fstream>
#include <sstream>

#include "url/url.h"

namespace ostrelka::url {
namespace {

using nlohmann::json;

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

}  // namespace

json load_wpt_data(const std::string& name) {
    std::ifstream file(std::string(OSTRELKA_TEST_DATA) + "/wpt/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return json::parse(replace_unpaired_surrogates(text.str()));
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

}  // namespace ostrelka::url
