#include "shell/startup/facilities.h"

#include "shell/startup/single_instance_guard.h"
#include "shell/window/window_placement.h"

namespace ostrelka::shell {

std::unique_ptr<Facility> make_single_instance_guard() {
    return std::make_unique<SingleInstanceGuard>();
}

std::unique_ptr<Facility> make_window_placement_facility() {
    return std::make_unique<WindowPlacement>();
}

}  // namespace ostrelka::shell
