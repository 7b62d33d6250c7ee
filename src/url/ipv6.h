// IPv6 addresses as URL hosts (the text between the brackets), with "::" compression and an
// optional dotted IPv4 tail.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/expected.h"

namespace ostrelka::url {

using Ipv6Address = std::array<std::uint16_t, 8>;

Expected<Ipv6Address> parse_ipv6(std::string_view input);

// Lower-case hex without brackets, the first longest run of two or more zero pieces as "::".
std::string serialize_ipv6(const Ipv6Address& address);

}  // namespace ostrelka::url
