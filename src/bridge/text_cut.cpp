#include "bridge/text_cut.h"

namespace ostrelka::bridge {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

bool is_continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Length of the well-formed sequence at the start of `rest`, or 0 with `consumed` set to the
// length of the ill-formed part that one replacement character stands for.
std::size_t well_formed_length(std::string_view rest, std::size_t& consumed) {
    const auto lead = static_cast<unsigned char>(rest[0]);
    consumed = 1;
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= rest.size()) return 0;
        const auto byte = static_cast<unsigned char>(rest[i]);
        const bool in_range = i == 1 ? (byte >= low && byte <= high) : is_continuation(byte);
        if (!in_range) return 0;
        consumed = i + 1;
    }
    return length;
}

}  // namespace

std::string first_code_points(std::string_view text, std::size_t limit) {
    std::string cut;
    cut.reserve(text.size() < limit * 4 ? text.size() : limit * 4);
    std::size_t position = 0;
    for (std::size_t count = 0; count < limit && position < text.size(); ++count) {
        std::size_t consumed = 0;
        const std::size_t length = well_formed_length(text.substr(position), consumed);
        if (length == 0) {
            cut += kReplacementCharacter;
            position += consumed;
        } else {
            cut += text.substr(position, length);
            position += length;
        }
    }
    return cut;
}

}  // namespace ostrelka::bridge
