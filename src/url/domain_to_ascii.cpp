#include "url/domain_to_ascii.h"

#include <utility>

#include "url/ascii.h"
#include "url/idna.h"

namespace ostrelka::url {
namespace {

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

Expected<std::string> domain_to_ascii(std::string_view domain) {
    std::string result;
    if (needs_idna_processing(domain)) {
        auto processed = idna_to_ascii(domain);
        if (!processed) return processed;
        result = std::move(processed.value());
    } else {
        result.reserve(domain.size());
        for (char c : domain) result += to_ascii_lower(c);
    }
    if (result.empty()) return Error{"empty host"};
    for (char c : result) {
        if (is_forbidden_domain_code_point(c)) return Error{"forbidden code point in host"};
    }
    return result;
}

}  // namespace ostrelka::url
