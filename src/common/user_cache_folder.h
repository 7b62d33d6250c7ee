// The user's own cache folder: $XDG_CACHE_HOME, or ~/.cache.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace ostrelka {

// Nothing when neither variable names an absolute folder.
inline std::optional<std::filesystem::path> user_cache_folder() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/') return xdg;
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        return std::filesystem::path(home) / ".cache";
    }
    return std::nullopt;
}

}  // namespace ostrelka
