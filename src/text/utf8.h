// UTF-8 decoding with replacement, as browsers decode: every maximal ill-formed subsequence
// becomes one U+FFFD, so what follows only ever sees well-formed text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ostrelka::text {

inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

struct DecodedCodePoint {
    char32_t value;      // U+FFFD for an ill-formed sequence
    std::size_t length;  // bytes covered, at least 1
    bool well_formed;
};

// Decodes the sequence at the start of a non-empty `rest`.
inline DecodedCodePoint decode_next(std::string_view rest) {
    const auto lead = static_cast<unsigned char>(rest[0]);
    if (lead < 0x80) return {lead, 1, true};
    std::size_t needed = 0;
    char32_t value = 0;
    unsigned char lower = 0x80;
    unsigned char upper = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 2;
        value = lead & 0x0Fu;
        if (lead == 0xE0) lower = 0xA0;  // overlong
        if (lead == 0xED) upper = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 3;
        value = lead & 0x07u;
        if (lead == 0xF0) lower = 0x90;  // overlong
        if (lead == 0xF4) upper = 0x8F;  // beyond U+10FFFF
    } else {
        return {0xFFFD, 1, false};
    }
    std::size_t length = 1;
    while (length <= needed && length < rest.size()) {
        const auto byte = static_cast<unsigned char>(rest[length]);
        if (byte < lower || byte > upper) break;
        value = (value << 6) | (byte & 0x3Fu);
        lower = 0x80;
        upper = 0xBF;
        ++length;
    }
    if (length == needed + 1) return {value, length, true};
    return {0xFFFD, length, false};  // the offending byte starts the next sequence
}

// Appends `input` to `out` with ill-formed sequences replaced, leaving out every ASCII byte for
// which `skip` is true.
template <class SkipByte>
void append_well_formed_utf8(std::string& out, std::string_view input, SkipByte skip) {
    std::size_t i = 0;
    while (i < input.size()) {
        if (static_cast<unsigned char>(input[i]) < 0x80) {
            // Plain ASCII is the common case: copy it a run at a time.
            std::size_t end = i;
            while (end < input.size() && static_cast<unsigned char>(input[end]) < 0x80 &&
                   !skip(input[end])) {
                ++end;
            }
            out.append(input.substr(i, end - i));
            i = end == i ? i + 1 : end;
            continue;
        }
        const auto decoded = decode_next(input.substr(i));
        out.append(decoded.well_formed ? input.substr(i, decoded.length) : kReplacementCharacter);
        i += decoded.length;
    }
}

inline void append_well_formed_utf8(std::string& out, std::string_view input) {
    append_well_formed_utf8(out, input, [](char) { return false; });
}

inline std::string well_formed_utf8(std::string_view input) {
    std::string out;
    out.reserve(input.size());
    append_well_formed_utf8(out, input);
    return out;
}

}  // namespace ostrelka::text
