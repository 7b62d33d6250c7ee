// The application's identity: fixed for every build.
#pragma once

namespace ostrelka::identity {

inline constexpr char kProductName[] = "Ostrelka";  // also every window's title
inline constexpr char kVersion[] = "2.5.0";
inline constexpr char kIdentifier[] = "com.dorvane.ostrelka";
inline constexpr char kDescription[] = "Ostrelka masaüstü uygulaması";
inline constexpr char kAuthors[] = "Dorvane";
inline constexpr char kPackageName[] = "ostrelka";

}  // namespace ostrelka::identity
