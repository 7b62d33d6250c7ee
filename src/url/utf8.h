// UTF-8 decoding with replacement: every ill-formed sequence becomes U+FFFD, so what follows
// only ever sees well-formed UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace ostrelka::url {

// Appends `input` to `out` with ill-formed sequences replaced by U+FFFD (maximal subparts, one
// replacement each) and every byte for which `skip` is true left out.
template <class SkipByte>
void append_well_formed_utf8(std::string& out, std::string_view input, SkipByte skip);

inline void append_well_formed_utf8(std::string& out, std::string_view input) {
    append_well_formed_utf8(out, input, [](char) { return false; });
}

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

template <class SkipByte>
void append_well_formed_utf8(std::string& out, std::string_view input, SkipByte skip) {
    std::size_t i = 0;
    while (i < input.size()) {
        const auto lead = static_cast<unsigned char>(input[i]);
        if (lead < 0x80) {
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
        std::size_t needed = 0;
        unsigned char lower = 0x80;
        unsigned char upper = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            needed = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            needed = 2;
            if (lead == 0xE0) lower = 0xA0;
            if (lead == 0xED) upper = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            needed = 3;
            if (lead == 0xF0) lower = 0x90;
            if (lead == 0xF4) upper = 0x8F;
        }
        std::size_t length = 1;
        while (length <= needed && i + length < input.size()) {
            const auto byte = static_cast<unsigned char>(input[i + length]);
            if (byte < lower || byte > upper) break;
            lower = 0x80;
            upper = 0xBF;
            ++length;
        }
        if (needed != 0 && length == needed + 1) {
            out.append(input.substr(i, length));
        } else {
            out += kReplacementCharacter;
        }
        i += length;
    }
}

}  // namespace ostrelka::url
