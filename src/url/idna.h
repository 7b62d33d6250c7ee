// The Unicode half of domain to ASCII: UTS #46 processing (non-transitional, CheckBidi,
// CheckJoiners, hyphen and DNS length rules relaxed) of a domain that has a non-ASCII character or
// a Punycode label. Each system supplies it from its own library: ICU on Linux
// (linux_system/idna_icu.cpp), the system's IdnToAscii on Windows (win32/idna_windows.cpp).
#pragma once

#include <string>
#include <string_view>

#include "common/expected.h"

namespace ostrelka::url {

// `domain` is well-formed UTF-8. The ASCII form, or an error when a label is not valid.
Expected<std::string> idna_to_ascii(std::string_view domain);

}  // namespace ostrelka::url
