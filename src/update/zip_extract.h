// Unpacking a ZIP package into its install folder without ever writing outside it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

#include "common/expected.h"

namespace ostrelka::update {

// Extracts every entry of `archive` into `folder`. Fails on an entry whose path, or link target,
// would leave the folder, and as soon as more than `byte_limit` bytes would be written.
Status extract_zip(std::span<const std::uint8_t> archive, const std::filesystem::path& folder,
                   std::uintmax_t byte_limit);

// The first regular file directly in `folder`, in name order, whose extension is exactly one of
// `extensions` (case-sensitive).
std::optional<std::filesystem::path> find_installer(
    const std::filesystem::path& folder, std::initializer_list<std::string_view> extensions);

}  // namespace ostrelka::update
