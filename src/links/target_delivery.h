// Getting a deep-link target from a launch or a link event to the page in the main window, once.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "port/shell_context.h"

namespace ostrelka::links {

// How long a delivery waits when the main window does not show a panel page, so that the start
// page can take the target itself first.
inline constexpr std::chrono::nanoseconds kDeliveryWait =
    std::chrono::seconds(1) + std::chrono::nanoseconds(500'000'000);

using Wait = std::function<void(std::chrono::nanoseconds)>;
using DeliveryStarter = std::function<void(ShellContext)>;

// Stores the first current link of the deep-link facility that translates in `Hedef`.
void take_launch_link(const ShellContext& shell);

// The link event's listener: stores the target, brings the main window forward and starts a
// delivery. `start_delivery` runs `deliver_target` on a new detached thread unless replaced.
void on_link_event(const ShellContext& shell, std::string_view payload);
void on_link_event(const ShellContext& shell, std::string_view payload,
                   const DeliveryStarter& start_delivery);

void deliver_target(const ShellContext& shell);
void deliver_target(const ShellContext& shell, const Wait& wait);

// Show, restore and focus the main window; each step is tried even if an earlier one failed.
void focus_main_window(const ShellContext& shell);

// The script that hands `target` to the page: to its ostrelkaHedef function if it has one, else to
// its location if it is on the panel host.
std::string delivery_script(std::string_view target);

}  // namespace ostrelka::links
