// IPv4 addresses as URL hosts: decimal, octal and hex parts, one to four of them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/expected.h"

namespace ostrelka::url {

// True when the last dot-separated label (ignoring one trailing dot) looks numeric, which makes
// the whole host an IPv4 address or nothing.
bool ends_in_a_number(std::string_view input);

Expected<std::uint32_t> parse_ipv4(std::string_view input);

std::string serialize_ipv4(std::uint32_t address);

}  // namespace ostrelka::url
