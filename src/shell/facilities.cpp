#include "shell/facilities.h"

#include "shell/deep_links.h"
#include "shell/single_instance_guard.h"
#include "shell/window_placement.h"

namespace ostrelka::shell {

// A facility whose work is all done elsewhere in the shell has nothing to start or stop.

std::unique_ptr<Facility> make_single_instance_guard() {
    return std::make_unique<SingleInstanceGuard>();
}

std::unique_ptr<Facility> make_deep_link_facility() {
    return std::make_unique<DeepLinks>();
}

std::unique_ptr<Facility> make_window_placement_facility() {
    return std::make_unique<WindowPlacement>();
}

// The opener hands addresses over through QtShell::hand_to_default_handler.
std::unique_ptr<Facility> make_opener() {
    return std::make_unique<Facility>();
}

// Pages' notification interface is replaced by a page script (page_scripts.cpp).
std::unique_ptr<Facility> make_notification_facility() {
    return std::make_unique<Facility>();
}

// The updater reads its settings from the configuration when a page asks for an update.
std::unique_ptr<Facility> make_updater() {
    return std::make_unique<Facility>();
}

}  // namespace ostrelka::shell
