#include "shell/startup/lifecycle_hooks.h"

#include "shell/startup/single_instance_guard.h"
#include "shell/window/window_placement.h"

namespace ostrelka::shell {

std::unique_ptr<LifecycleHook> make_single_instance_guard() {
    return std::make_unique<SingleInstanceGuard>();
}

std::unique_ptr<LifecycleHook> make_window_placement_hook() {
    return std::make_unique<WindowPlacement>();
}

}  // namespace ostrelka::shell
