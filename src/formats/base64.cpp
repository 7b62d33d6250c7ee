#include "formats/base64.h"

namespace ostrelka::formats {
namespace {

constexpr std::uint8_t kNotInAlphabet = 0xFF;

std::uint8_t value_of(char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<std::uint8_t>(c - 'A');
    if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 'a' + 26);
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0' + 52);
    if (c == '+') return 62;
    if (c == '/') return 63;
    return kNotInAlphabet;
}

std::string describe_symbol(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x21 && byte < 0x7f) return std::string("'") + c + "'";
    return "byte " + std::to_string(byte);
}

Error failure_at(std::string_view text, std::size_t offset) {
    if (offset < text.size() && text[offset] != '=' && value_of(text[offset]) == kNotInAlphabet) {
        return Error{"Invalid symbol " + describe_symbol(text[offset]) + ", offset " +
                     std::to_string(offset) + "."};
    }
    return Error{"Invalid padding"};
}

}  // namespace

// Symbols until the first one outside the alphabet; the bits left over must be zero and be
// followed by exactly the padding they call for, and then the text must end.
Expected<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3 + 3);
    std::uint32_t bits = 0;
    unsigned bit_count = 0;
    std::size_t offset = 0;
    for (; offset < text.size(); ++offset) {
        const std::uint8_t value = value_of(text[offset]);
        if (value == kNotInAlphabet) break;
        bits = (bits << 6) | value;
        bit_count += 6;
        if (bit_count >= 8) {
            bit_count -= 8;
            bytes.push_back(static_cast<std::uint8_t>(bits >> bit_count));
        }
    }
    if (bit_count > 4 || (bits & ((1u << bit_count) - 1u)) != 0) return failure_at(text, offset);
    for (unsigned padding = bit_count / 2; padding > 0; --padding, ++offset) {
        if (offset >= text.size() || text[offset] != '=') return failure_at(text, offset);
    }
    if (offset != text.size()) return failure_at(text, offset);
    return bytes;
}

}  // namespace ostrelka::formats
