// Standard Base64 (with padding), strict: the description of a failure names what was wrong.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/expected.h"

namespace ostrelka::update {

Expected<std::vector<std::uint8_t>> decode_base64(std::string_view text);

}  // namespace ostrelka::update
