// What must act at the shell's own moments (the start, each new window, the exit), called in
// registration order; a hook overrides only the moments it cares about. The single-instance guard
// and window placement are hooks; the other desktop services are reached through ShellContext
// when they are needed.
#pragma once

#include <string>
#include <vector>

#include "common/expected.h"

namespace ostrelka::shell {

class BrowserWindow;
class QtShell;

class LifecycleHook {
  public:
    virtual ~LifecycleHook() = default;

    // First of all, before any Qt object exists; the launch's arguments, argument 0 first. A
    // hook may end the process here (a second launch hands its link off to the running instance).
    virtual Status start_before_gui(const std::vector<std::string>& /*arguments*/) { return {}; }
    // Once the event loop exists, before the setup sequence runs.
    virtual Status start(QtShell& /*shell*/) { return {}; }
    // Every window, right after it is made and before it is shown.
    virtual void window_created(QtShell& /*shell*/, BrowserWindow& /*window*/) {}
    // The orderly exit after the event loop has ended, in reverse registration order, while the
    // windows that were still open exist.
    virtual void exiting(QtShell& /*shell*/) {}
    // The process ends at once without the orderly exit (an installer has taken over): let go of
    // what would outlive it. On the event-loop thread, in reverse registration order.
    virtual void ending_at_once(QtShell& /*shell*/) {}
};

}  // namespace ostrelka::shell
