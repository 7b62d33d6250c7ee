// Standard Base64 (with padding), strict: the description of a failure names what was wrong.
// Plain C++, so that the Linux and the Windows builds read keys and signatures alike.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/expected.h"

namespace ostrelka::update {

Expected<std::vector<std::uint8_t>> decode_base64(std::string_view text);

std::string encode_base64(std::span<const std::uint8_t> bytes);

}  // namespace ostrelka::update
