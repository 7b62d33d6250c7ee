// UTF-8, the core's text, to and from UTF-16, the text of every Windows call.
#pragma once

#include <string>
#include <string_view>

namespace ostrelka::win32 {

// Invalid UTF-8 sequences become U+FFFD.
std::wstring to_utf16(std::string_view utf8);

// Unpaired surrogates become U+FFFD.
std::string to_utf8(std::wstring_view utf16);

}  // namespace ostrelka::win32
