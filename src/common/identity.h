// The application's identity: fixed for every build.
#pragma once

#include "common/build_config.h"

namespace ostrelka::identity {

inline constexpr char kProductName[] = "Ostrelka";  // also every window's title
inline constexpr const auto& kVersion = build_config::kVersion;
inline constexpr char kIdentifier[] = "com.dorvane.ostrelka";
inline constexpr char kPackageName[] = "ostrelka";

}  // namespace ostrelka::identity
