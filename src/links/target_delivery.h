// Getting a later launch's deep-link target to the page in the main window, once.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "common/build_config.h"
#include "shell_interface/shell_context.h"

namespace ostrelka::links {

// How long a delivery waits when the main window does not show a panel page: a little longer than
// the start page waits for the target, so that the start page can take it itself first.
inline constexpr std::chrono::milliseconds kDeliveryWait =
    build_config::kStartPageTargetWait + std::chrono::milliseconds(300);

// Hands what `Hedef` holds to the main window's page: at once when that page is a panel page,
// otherwise after kDeliveryWait on the event loop. Whoever takes `Hedef` first delivers it; a
// delivery that finds it empty, or no main window, does nothing.
void start_delivery(const ShellContext& shell);

// The script that hands `target` to the page: to its ostrelkaHedef function if it has one, else,
// when the window shows a panel page (web::is_panel_address), to its location.
std::string delivery_script(std::string_view target, bool panel_page_shown);

}  // namespace ostrelka::links
