// Panel addresses of the menu's fixed paths.
#pragma once

#include <string_view>

#include "url/url.h"

namespace ostrelka::menu {

// The panel root address followed by `path` (which begins with "/"), parsed. The paths are the
// program's own, so a parse failure is a programming error: it ends the process with
// "panel adresi: " and the parser's error on standard error.
url::Url panel_address_for(std::string_view path);

}  // namespace ostrelka::menu
