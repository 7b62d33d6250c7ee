// What a downloaded package is, told from its first bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace ostrelka::update {

enum class PackageKind { zip, nsis, msi, deb, unknown };

PackageKind detect_package_kind(std::span<const std::uint8_t> data);

// The kind of the package in `file`, from its first bytes; unknown when it cannot be read.
PackageKind detect_file_package_kind(const std::filesystem::path& file);

}  // namespace ostrelka::update
