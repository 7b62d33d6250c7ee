// The program's own origin, where its embedded pages live: a scheme of its own on one host. The
// shell serves it; the core names its pages by asset ("index.html") and tests address them here.
#pragma once

#include <string>
#include <string_view>

namespace ostrelka::web {

inline constexpr char kLocalScheme[] = "ostrelka-yerel";
inline constexpr char kLocalHost[] = "uygulama";
// The start page, the one page the program carries.
inline constexpr char kStartPageAsset[] = "index.html";

// "ostrelka-yerel://uygulama/" + asset.
inline std::string local_asset_address(std::string_view asset) {
    return std::string(kLocalScheme) + "://" + kLocalHost + "/" + std::string(asset);
}

}  // namespace ostrelka::web
