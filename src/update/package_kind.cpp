#include "update/package_kind.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <initializer_list>

namespace ostrelka::update {
namespace {

bool starts_with(std::span<const std::uint8_t> data, std::initializer_list<std::uint8_t> prefix) {
    return data.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data.begin());
}

}  // namespace

PackageKind detect_package_kind(std::span<const std::uint8_t> data) {
    if (starts_with(data, {0x50, 0x4B, 0x03, 0x04}) ||
        starts_with(data, {0x50, 0x4B, 0x05, 0x06}) ||
        starts_with(data, {0x50, 0x4B, 0x07, 0x08}) ||
        starts_with(data, {0x50, 0x4B, 0x30, 0x30, 0x50, 0x4B, 0x03, 0x04})) {
        return PackageKind::zip;
    }
    if (starts_with(data, {0x4D, 0x5A})) return PackageKind::nsis;
    if (starts_with(data, {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}))
        return PackageKind::msi;
    if (starts_with(data, {'!', '<', 'a', 'r', 'c', 'h', '>', '\n'})) return PackageKind::deb;
    return PackageKind::unknown;
}

PackageKind detect_file_package_kind(const std::filesystem::path& file) {
    std::array<char, 8> start{};
    std::ifstream in(file, std::ios::binary);
    in.read(start.data(), start.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(start.data());
    return detect_package_kind({bytes, static_cast<std::size_t>(in.gcount())});
}

}  // namespace ostrelka::update
