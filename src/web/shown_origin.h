// What a window says about the page it shows when that page is not the panel's: a look-alike
// sign-in page must be told from the panel.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "url/url.h"

namespace ostrelka::web {

inline constexpr char kPlainHttpMark[] = "Güvenli değil";
inline constexpr char kCertificateErrorMark[] = "Sertifika hatası";
inline constexpr char kBackToPanelLabel[] = "Panele dön";

// The text of the bar above a page that is neither a panel page nor the program's own: its host
// as the user reads it (`unicode_host`, the host's Unicode form) followed by the ASCII form in
// parentheses where the two differ, a port that is not the default, and before it a mark for plain
// http or a certificate error. Nothing for a panel page or the start page.
std::optional<std::string> shown_origin_text(const url::Url& address, std::string_view unicode_host,
                                             bool certificate_error);

}  // namespace ostrelka::web
