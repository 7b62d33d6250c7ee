// A desktop service that the shell starts in registration order, before any window exists. Each
// facility overrides only the moments it cares about.
#pragma once

#include <string>
#include <vector>

#include "common/expected.h"

namespace ostrelka::shell {

class BrowserWindow;
class QtShell;

class Facility {
  public:
    virtual ~Facility() = default;

    // First of all, before any Qt object exists; the launch's arguments, argument 0 first. A
    // facility may end the process here (a second launch hands over to the running instance).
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
