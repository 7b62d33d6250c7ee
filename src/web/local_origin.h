// The program's own origin, where its embedded pages live: a scheme of its own on one host. The
// shell serves it; the core names its pages by asset ("index.html").
#pragma once

namespace ostrelka::web {

inline constexpr char kLocalScheme[] = "ostrelka-yerel";
inline constexpr char kLocalHost[] = "uygulama";
// The start page, the one page the program carries.
inline constexpr char kStartPageAsset[] = "index.html";

}  // namespace ostrelka::web
