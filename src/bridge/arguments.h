// Strict extraction of a command's named arguments from the page's JSON object.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/expected.h"

namespace ostrelka::bridge {

// The string under `name`. Missing, null or any other JSON type is the argument error.
Expected<std::string> string_argument(const nlohmann::json& args, std::string_view name);

// The integer 0..4294967295 under `name`. Strings, negative, fractional and larger numbers are the
// argument error. Page scripts have only one number type, so an integral float is accepted.
Expected<std::uint32_t> count_argument(const nlohmann::json& args, std::string_view name);

}  // namespace ostrelka::bridge
