// What a downloaded package is, told from its first bytes.
#pragma once

#include <cstdint>
#include <span>

namespace ostrelka::update {

enum class PackageKind { zip, nsis, msi, deb, unknown };

PackageKind detect_package_kind(std::span<const std::uint8_t> data);

}  // namespace ostrelka::update
