// Which addresses are panel pages, and the panel's fixed addresses.
#pragma once

#include <string>

#include "url/url.h"

namespace ostrelka::web {

std::string panel_root_address();    // "https://" + panel host, no trailing slash
std::string panel_start_address();   // root + "/panel"
std::string profile_page_address();  // root + "/profil"

// Whether a page is a panel page: https on the panel host, any port. The one answer to that
// question; scripts that need it get it from here.
bool is_panel_address(const url::Url& address);
// The stricter variant the bridge grants its panel commands by: a panel address on the default
// port only.
bool is_panel_address_on_default_port(const url::Url& address);

}  // namespace ostrelka::web
