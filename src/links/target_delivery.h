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
// delivery that finds it empty, or no main window, does nothing. A main window that shows neither
// a panel page nor the start page is sent to the target instead.
void start_delivery(const ShellContext& shell);

// The pages a target is handed to by script.
enum class DeliveryPage { panel, start_page };

// The script that hands `target` to the page, if the document it runs in is of that page's origin
// (the panel's host over https, or the program's own): to its ostrelkaHedef function if it has
// one, else, on a panel page, to its location.
std::string delivery_script(std::string_view target, DeliveryPage page);

}  // namespace ostrelka::links
