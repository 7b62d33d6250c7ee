#include "url/host.h"

#include "text/utf8.h"
#include "url/domain_to_ascii.h"
#include "url/ipv4.h"
#include "url/ipv6.h"
#include "url/percent_encoding.h"

namespace ostrelka::url {
namespace {

// https://url.spec.whatwg.org/#forbidden-host-code-point
bool is_forbidden_host_code_point(char c) {
    return std::string_view("\0\t\n\r #/:<>?@[\\]^|", 17).find(c) != std::string_view::npos;
}

// https://url.spec.whatwg.org/#concept-opaque-host-parser
// (steps 2. and 3. only report validation errors)
Expected<std::string> parse_opaque_host(std::string_view input) {
    for (char c : input) {  // 1.
        if (is_forbidden_host_code_point(c)) return Error{"forbidden code point in host"};
    }
    // 4.
    std::string output;
    append_percent_encoded(output, input, EncodeSet::kC0Control);
    return output;
}

}  // namespace

// https://url.spec.whatwg.org/#concept-host-parser
// Hosts are kept serialized, so IP addresses go through the host serializer here
// (https://url.spec.whatwg.org/#concept-host-serializer).
Expected<std::string> parse_host(std::string_view input, bool is_opaque) {
    if (!input.empty() && input.front() == '[') {  // 1.
        if (input.size() < 2 || input.back() != ']') return Error{"unclosed IPv6 address"};
        // 1.2.
        auto address = parse_ipv6(input.substr(1, input.size() - 2));
        if (!address) return address.error();
        return "[" + serialize_ipv6(*address) + "]";
    }
    if (is_opaque) return parse_opaque_host(input);  // 2.

    // 5. Input is well-formed UTF-8 already, so without a "%" it decodes to itself.
    std::string decoded;
    if (input.find('%') != std::string_view::npos) {
        text::append_well_formed_utf8(decoded, percent_decode(input));
        input = decoded;
    }
    // 6. and 7.
    auto ascii_domain = domain_to_ascii(input);
    if (!ascii_domain) return ascii_domain;
    if (ends_in_a_number(*ascii_domain)) {  // 8.
        auto address = parse_ipv4(*ascii_domain);
        if (!address) return address.error();
        return serialize_ipv4(*address);
    }
    return ascii_domain;  // 9.
}

}  // namespace ostrelka::url
