// The lifecycle hooks that act at the shell's start, window and exit moments, each made by its own
// factory; start-up registers them in this order. Deep links, the opener, notifications and the
// updater need none of those moments: the core reaches them through the shell's services when it
// needs them.
#pragma once

#include <memory>

#include "shell/common/lifecycle_hook.h"

namespace ostrelka::shell {

std::unique_ptr<LifecycleHook> make_single_instance_guard();
std::unique_ptr<LifecycleHook> make_window_placement_hook();

}  // namespace ostrelka::shell
