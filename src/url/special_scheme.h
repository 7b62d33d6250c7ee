// The special schemes, whose URLs have hosts, backslash separators and default ports.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ostrelka::url {

bool is_special_scheme(std::string_view scheme);

// Null for "file" and for schemes that are not special.
std::optional<std::uint16_t> default_port(std::string_view scheme);

}  // namespace ostrelka::url
