// One running instance per user on Windows: a named mutex decides which launch is the first, and a
// hidden window of that instance receives later launches' working directory and command line in
// one WM_COPYDATA message, framed like the Linux handoff (links/handoff_frame.h).
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/expected.h"
#include "links/handoff_frame.h"
#include "links/handoff_timing.h"

namespace ostrelka::win32 {

struct InstanceNames {
    std::wstring mutex;         // identifier + "-sim", no namespace prefix
    std::wstring window_class;  // identifier + "-sic"
    std::wstring window;        // identifier + "-siw"
};
InstanceNames instance_names(std::string_view identifier);

// Runs on the thread that claimed the instance, inside its message loop, for every handoff the
// window receives; the later launch waits until it returns.
using HandoffReceiver = std::function<void(const LaunchCommandLine&)>;

// The first instance's mutex and window. Destruction releases the mutex, closes it and destroys
// the window, in this order.
class InstanceGuard {
  public:
    InstanceGuard(HANDLE mutex, HWND window) : mutex_(mutex), window_(window) {}
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;
    ~InstanceGuard();

    HWND window() const { return window_; }

  private:
    HANDLE mutex_;
    HWND window_;
};

struct HandedOver {};

// What every launch does first: the first one owns the mutex and the window (the receiver is
// called on this thread's message loop); a later one hands its command line and working directory
// to the running instance, whether or not it finds it in time, and gets HandedOver, after which it
// ends with status 0.
Expected<std::variant<std::unique_ptr<InstanceGuard>, HandedOver>> claim_or_hand_off(
    const InstanceNames& names, const LaunchCommandLine& launch, HandoffReceiver receiver,
    const links::HandoffTiming& timing = {});

// This process's arguments (argument 0 first) and working directory as UTF-8; the directory is
// empty when it cannot be read.
std::vector<std::string> command_line_arguments();
std::string working_directory_or_empty();

}  // namespace ostrelka::win32
