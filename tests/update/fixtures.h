// Reading the committed fixtures (made by fixtures/make_fixtures.sh) in the forms the updater
// takes.
#pragma once

#include <sodium.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

inline std::string base64(const std::string& text) {
    std::string encoded(sodium_base64_ENCODED_LEN(text.size(), sodium_base64_VARIANT_ORIGINAL),
                        '\0');
    sodium_bin2base64(encoded.data(), encoded.size(),
                      reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    encoded.pop_back();  // the terminating NUL
    return encoded;
}

// A key or signature file as the settings and manifests carry it: Base64 of the whole text.
inline std::string fixture_base64(const std::string& name) {
    return base64(read_fixture(name));
}

}  // namespace ostrelka::update::testing
