// The IDNA step on top of the system's IdnToAscii, the one Windows builds use. How its results
// differ from the ICU build's on the URL conformance data is written down in src/win32/README.md.
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "url/idna.h"
#include "win32/wide_text.h"

namespace ostrelka::url {
namespace {

const Error kInvalid{"invalid international domain name"};

// Either conversion of one label, or nothing when the system refuses it.
template <class Conversion>
std::optional<std::wstring> convert_label(Conversion conversion, const std::wstring& label) {
    const int size = static_cast<int>(label.size());
    const int needed = conversion(0, label.data(), size, nullptr, 0);
    if (needed <= 0) return std::nullopt;
    std::wstring out(static_cast<std::size_t>(needed), L'\0');
    if (conversion(0, label.data(), size, out.data(), needed) != needed) return std::nullopt;
    return out;
}

bool starts_with_ace_prefix(std::wstring_view label) {
    if (label.size() < 4) return false;
    for (std::size_t i = 0; i < 4; ++i) {
        const wchar_t c = label[i] >= L'A' && label[i] <= L'Z' ? label[i] + 32 : label[i];
        if (c != L"xn--"[i]) return false;
    }
    return true;
}

}  // namespace

// Label by label, cut at ASCII dots: an empty label or a domain beyond DNS length is no fault in
// a URL, and the system would refuse the whole name for it.
Expected<std::string> idna_to_ascii(std::string_view domain) {
    std::wstring wide = win32::to_utf16(domain);
    // UTS #46 maps A-Z to a-z; IdnToAscii leaves an ASCII label as it is.
    for (wchar_t& c : wide) {
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + 32);
    }
    std::wstring ascii;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = wide.find(L'.', start);
        const std::wstring label = wide.substr(start, dot - start);
        if (!label.empty()) {
            auto converted = convert_label(IdnToAscii, label);
            if (!converted) return kInvalid;
            // A label that is Punycode after mapping may not hide another "xn--" inside it.
            if (starts_with_ace_prefix(*converted)) {
                auto decoded = convert_label(IdnToUnicode, *converted);
                if (!decoded || starts_with_ace_prefix(*decoded)) return kInvalid;
            }
            ascii += *converted;
        }
        if (dot == std::wstring::npos) break;
        ascii += L'.';
        start = dot + 1;
    }
    return win32::to_utf8(ascii);
}

}  // namespace ostrelka::url
