// Picking the installer out of an unpacked update archive.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace ostrelka::update {

// The first regular file directly in `folder`, in name order, whose extension is exactly one of
// `extensions` (case-sensitive).
std::optional<std::filesystem::path> find_installer(
    const std::filesystem::path& folder, const std::vector<std::string_view>& extensions);

}  // namespace ostrelka::update
