#include "win32/wide_text.h"

#include <cstdint>

#include "text/utf8.h"

namespace ostrelka::win32 {
namespace {

void append_utf8(std::string& out, std::uint32_t code_point) {
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | (code_point >> 6));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        out += static_cast<char>(0xE0 | (code_point >> 12));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code_point >> 18));
        out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

}  // namespace

// The system's own conversions are not used: what they make of broken input differs between
// Windows versions (and Wine), and the handoff promises U+FFFD.
std::wstring to_utf16(std::string_view utf8) {
    std::wstring out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        const auto decoded = text::decode_next(utf8);
        utf8.remove_prefix(decoded.length);
        const auto code_point = static_cast<std::uint32_t>(decoded.value);
        if (code_point < 0x10000) {
            out += static_cast<wchar_t>(code_point);
        } else {
            out += static_cast<wchar_t>(0xD800 + ((code_point - 0x10000) >> 10));
            out += static_cast<wchar_t>(0xDC00 + ((code_point - 0x10000) & 0x3FF));
        }
    }
    return out;
}

std::string to_utf8(std::wstring_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const std::uint32_t unit = static_cast<std::uint16_t>(utf16[i]);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < utf16.size()) {
            const std::uint32_t low = static_cast<std::uint16_t>(utf16[i + 1]);
            if (low >= 0xDC00 && low < 0xE000) {
                append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        append_utf8(out, unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit);
    }
    return out;
}

}  // namespace ostrelka::win32
