#include "url/domain_to_ascii.h"

#include <utility>

#include "url/ascii.h"
#include "url/idna.h"

namespace ostrelka::url {
namespace {

// https://url.spec.whatwg.org/#forbidden-domain-code-point
bool is_forbidden_domain_code_point(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F) return true;
    return std::string_view("#%/:<>?@[\\]^|").find(c) != std::string_view::npos;
}

// For ASCII input without Punycode labels, UTS #46 processing amounts to lower-casing; this
// skips the IDNA library for nearly every host seen in practice.
bool needs_idna_processing(std::string_view domain) {
    bool at_label_start = true;
    for (std::size_t i = 0; i < domain.size(); ++i) {
        if (static_cast<unsigned char>(domain[i]) >= 0x80) return true;
        if (at_label_start && equals_ascii_case_insensitive(domain.substr(i, 4), "xn--")) {
            return true;
        }
        at_label_start = domain[i] == '.';
    }
    return false;
}

}  // namespace

// https://url.spec.whatwg.org/#concept-domain-to-ascii (the domain parser), never strict here.
// Departs from step 5., which lowercases every ASCII domain, "xn--" labels and all: here those
// labels go through ToASCII and can fail, as the vendored conformance data expects.
Expected<std::string> domain_to_ascii(std::string_view domain) {
    std::string result;
    if (needs_idna_processing(domain)) {  // 6.
        auto processed = idna_to_ascii(domain);
        if (!processed) return processed;
        result = std::move(processed.value());
    } else {  // 5.
        result.reserve(domain.size());
        for (char c : domain) result += to_ascii_lower(c);
    }
    if (result.empty()) return Error{"empty host"};  // 7.
    for (char c : result) {                          // 8.
        if (is_forbidden_domain_code_point(c)) return Error{"forbidden code point in host"};
    }
    return result;  // 9.
}

}  // namespace ostrelka::url
