// Cutting page-supplied text by Unicode code points, never inside a character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ostrelka::bridge {

// The first `limit` code points of UTF-8 `text`. Each ill-formed sequence counts as one code point
// and comes out as U+FFFD, so the result is always valid UTF-8.
std::string first_code_points(std::string_view text, std::size_t limit);

}  // namespace ostrelka::bridge
