// The percent-encode sets of URLs, and percent-decoding.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace ostrelka::url {

// Each set contains the one before it (special-query branches off query).
enum class EncodeSet { kC0Control, kFragment, kQuery, kSpecialQuery, kPath, kUserinfo };

bool in_encode_set(EncodeSet set, unsigned char byte);

// Appends `input` (UTF-8) to `out`, writing every byte in `set` as "%XX".
void append_percent_encoded(std::string& out, std::string_view input, EncodeSet set);
void append_percent_encoded(std::string& out, char byte, EncodeSet set);

// Replaces each "%" followed by two hex digits with the byte they name; other bytes stay.
std::string percent_decode(std::string_view input);

}  // namespace ostrelka::url
