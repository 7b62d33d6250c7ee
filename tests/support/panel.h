// The addresses tests write, from the same facts the program uses: the build configuration's panel
// host and the program's own origin.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>

#include "common/build_config.h"
#include "web/local_origin.h"

namespace ostrelka::testing {

inline const std::string kPanelHost = build_config::kPanelHost;
inline const std::string kPanelRoot = "https://" + kPanelHost;  // no trailing slash
inline const std::string kStartPageAddress =
    std::string(web::kLocalScheme) + "://" + web::kLocalHost + "/" + web::kStartPageAsset;

// For the cases that an address's host is matched whatever its case.
inline std::string upper_case(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

}  // namespace ostrelka::testing
