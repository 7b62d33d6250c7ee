// What the program carries inside itself: the asset table of the local origin (exactly one page)
// and the product mark for window icons.
#pragma once

#include <array>
#include <string_view>

#include "shell/common/embedded_files.h"

namespace ostrelka::shell {

struct EmbeddedAsset {
    std::string_view key;  // path on the local origin, with the leading slash
    std::string_view mime_type;
    std::string_view bytes;
};

inline constexpr std::array<EmbeddedAsset, 1> kPageAssets{{
    {"/index.html", "text/html", embedded::kStartPage},
}};

inline constexpr std::array<std::string_view, 3> kProductMarkPngs{
    embedded::kMark32, embedded::kMark128, embedded::kMark256};

}  // namespace ostrelka::shell
