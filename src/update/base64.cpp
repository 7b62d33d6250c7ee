#include "update/base64.h"

#include <sodium.h>

#include <string>

namespace ostrelka::update {
namespace {

bool in_alphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

std::string describe_symbol(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x21 && byte < 0x7f) return std::string("'") + c + "'";
    return "byte " + std::to_string(byte);
}

}  // namespace

Expected<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
    std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
    std::size_t length = 0;
    const char* stop = nullptr;
    const int result = sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(),
                                         nullptr, &length, &stop, sodium_base64_VARIANT_ORIGINAL);
    const auto offset = static_cast<std::size_t>(stop - text.data());
    if (result == 0 && offset == text.size()) {
        bytes.resize(length);
        return bytes;
    }
    // The decoder stops where the input went wrong: on a foreign symbol, or on what follows or
    // replaces the padding.
    if (offset < text.size() && text[offset] != '=' && !in_alphabet(text[offset])) {
        return Error{"Invalid symbol " + describe_symbol(text[offset]) + ", offset " +
                     std::to_string(offset) + "."};
    }
    return Error{"Invalid padding"};
}

}  // namespace ostrelka::update
