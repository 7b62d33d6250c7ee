#include "url/percent_encoding.h"

#include "url/ascii.h"

namespace ostrelka::url {
namespace {

constexpr std::size_t kSetCount = 6;
using Table = std::array<std::array<bool, 256>, kSetCount>;

constexpr void add(std::array<bool, 256>& set, std::string_view bytes) {
    for (char byte : bytes) set[static_cast<unsigned char>(byte)] = true;
}

// The percent-encode sets of https://url.spec.whatwg.org/#percent-encoded-bytes, each built
// on the one it is defined from.
constexpr Table make_tables() {
    Table tables{};
    std::array<bool, 256> set{};
    for (unsigned byte = 0; byte < 256; ++byte) set[byte] = byte < 0x20 || byte > 0x7E;
    tables[static_cast<std::size_t>(EncodeSet::kC0Control)] = set;

    auto fragment = set;
    add(fragment, " \"<>`");
    tables[static_cast<std::size_t>(EncodeSet::kFragment)] = fragment;

    add(set, " \"#<>");
    tables[static_cast<std::size_t>(EncodeSet::kQuery)] = set;

    auto special_query = set;
    add(special_query, "'");
    tables[static_cast<std::size_t>(EncodeSet::kSpecialQuery)] = special_query;

    add(set, "?^`{}");
    tables[static_cast<std::size_t>(EncodeSet::kPath)] = set;

    add(set, "/:;=@[\\]|");
    tables[static_cast<std::size_t>(EncodeSet::kUserinfo)] = set;
    return tables;
}

constexpr Table kTables = make_tables();
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

}  // namespace

bool in_encode_set(EncodeSet set, unsigned char byte) {
    return kTables[static_cast<std::size_t>(set)][byte];
}

// https://url.spec.whatwg.org/#percent-encode for a byte in the set.
void append_percent_encoded(std::string& out, char byte, EncodeSet set) {
    const auto value = static_cast<unsigned char>(byte);
    if (!in_encode_set(set, value)) {
        out += byte;
        return;
    }
    out += '%';
    out += kHexDigits[value >> 4];
    out += kHexDigits[value & 0xF];
}

// https://url.spec.whatwg.org/#utf-8-percent-encode, byte by byte: every set holds all non-ASCII
// bytes, so a code point's bytes are either all encoded or it is one ASCII byte.
void append_percent_encoded(std::string& out, std::string_view input, EncodeSet set) {
    for (char byte : input) append_percent_encoded(out, byte, set);
}

// https://url.spec.whatwg.org/#percent-decode
std::string percent_decode(std::string_view input) {
    std::string output;
    output.reserve(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {  // 2.
        if (input[i] == '%' && i + 2 < input.size() && is_ascii_hex_digit(input[i + 1]) &&
            is_ascii_hex_digit(input[i + 2])) {  // 2.3.
            output += static_cast<char>(hex_value(input[i + 1]) * 16 + hex_value(input[i + 2]));
            i += 2;
        } else {  // 2.1. and 2.2.
            output += input[i];
        }
    }
    return output;
}

}  // namespace ostrelka::url
