// Reading the committed fixtures (made by fixtures/make_fixtures.sh) in the forms the updater
// takes.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "update/base64.h"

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
    return encode_base64(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// A key or signature file as the settings and manifests carry it: Base64 of the whole text.
inline std::string fixture_base64(const std::string& name) {
    return base64(read_fixture(name));
}

}  // namespace ostrelka::update::testing
