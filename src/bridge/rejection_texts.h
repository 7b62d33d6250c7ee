// Every rejection text of the bridge, shown to page scripts as the reason of a rejected promise.
#pragma once

#include <string>
#include <string_view>

#include "update/update_flow.h"

namespace ostrelka::bridge {

// The permission table refused the call (also every name that is not a command).
std::string refused_text(std::string_view command);
// An argument is missing, null or of the wrong JSON type.
std::string argument_error_text(std::string_view argument);
// The caller is not the web view that fills an application window.
std::string not_a_window_text();
// `pencere` was given a text that is no address, or an address that is no panel page.
std::string invalid_address_text();
std::string not_a_panel_page_text();
// `guncelle` failed: the step's own prefix and what went wrong; or another call is installing; or
// the update is installed but the user stayed on a page, so the new version waits for a restart.
std::string update_failure_text(const update::UpdateResult& result);

}  // namespace ostrelka::bridge
