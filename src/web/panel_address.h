// Which addresses are panel pages, the panel's fixed addresses, and handing an address to the
// desktop's default handler.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell_interface/shell_context.h"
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
bool is_google_sign_in_address(const url::Url& address);

// The address that open_externally would hand over, or nothing when it must be ignored.
std::optional<std::string> external_handoff_address(std::string_view text);

// Hands `text` to the desktop's default handler when it is a tel, http, https or mailto address.
// Silent in every case.
void open_externally(const ShellContext& shell, std::string_view text);

}  // namespace ostrelka::web
