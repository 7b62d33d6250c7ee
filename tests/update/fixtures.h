// Reading the committed fixtures (made by fixtures/make_fixtures.sh) in the forms the updater
// takes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/base64.h"

namespace ostrelka::update::testing {

inline std::string fixture_path(const std::string& name) {
    return std::string(OSTRELKA_TEST_DATA) + "/fixtures/" + name;
}

inline std::string read_fixture(const std::string& name) {
    std::ifstream in(fixture_path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::uint8_t> fixture_bytes(const std::string& name) {
    const auto text = read_fixture(name);
    return {text.begin(), text.end()};
}

// Standard Base64 with padding, as keys, signatures and manifests carry it.
inline std::string base64(const std::string& text) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encoded;
    for (std::size_t i = 0; i < text.size(); i += 3) {
        const auto byte = [&](std::size_t at) {
            return at < text.size()
                       ? static_cast<std::uint32_t>(static_cast<unsigned char>(text[at]))
                       : 0U;
        };
        const std::uint32_t group = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
        const std::size_t present = std::min<std::size_t>(3, text.size() - i);
        for (std::size_t symbol = 0; symbol < 4; ++symbol) {
            encoded.push_back(symbol <= present ? kAlphabet[(group >> (18 - 6 * symbol)) & 63]
                                                : '=');
        }
    }
    return encoded;
}

// A key or signature file as the settings and manifests carry it: Base64 of the whole text.
inline std::string fixture_base64(const std::string& name) {
    return base64(read_fixture(name));
}

}  // namespace ostrelka::update::testing
