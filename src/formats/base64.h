// Reading standard Base64 (with padding), strict: the description of a failure names what was
// wrong. The program only reads it; the tests' fixtures write it (tests/update/fixtures.h).
// Plain C++, so that the Linux and the Windows builds read keys and signatures alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/expected.h"

namespace ostrelka::formats {

Expected<std::vector<std::uint8_t>> decode_base64(std::string_view text);

}  // namespace ostrelka::formats
