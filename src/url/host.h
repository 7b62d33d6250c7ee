// The host parser: the text between the authority's "@" and its port becomes a domain, an IPv4
// or IPv6 address, or (for non-special schemes) an opaque host, returned in serialized form.
#pragma once

#include <string>
#include <string_view>

#include "common/expected.h"

namespace ostrelka::url {

// `input` is well-formed UTF-8. `is_opaque` is true for schemes that are not special.
Expected<std::string> parse_host(std::string_view input, bool is_opaque);

}  // namespace ostrelka::url
