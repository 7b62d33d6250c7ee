// Domain to ASCII: Unicode IDNA (UTS #46) processing as URLs apply it to hosts of special
// schemes, followed by the check for code points no domain may contain.
#pragma once

#include <string>
#include <string_view>

#include "common/expected.h"

namespace ostrelka::url {

// `domain` is well-formed UTF-8 that has already been percent-decoded.
Expected<std::string> domain_to_ascii(std::string_view domain);

}  // namespace ostrelka::url
