// Unpacking a ZIP package into its install folder without ever writing outside it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "common/expected.h"

namespace ostrelka::update {

// Extracts every entry of `archive` into `folder`. Fails on an entry whose path, or link target,
// would leave the folder, and as soon as more than `byte_limit` bytes would be written.
// Linux: libarchive (linux_system/zip_extract_libarchive.cpp); Windows: formats/zip_reader and
// zlib (zip_extract_zlib.cpp).
Status extract_zip(std::span<const std::uint8_t> archive, const std::filesystem::path& folder,
                   std::uintmax_t byte_limit);

}  // namespace ostrelka::update
