// What the desktop gives for a user's act elsewhere (a launch it starts, a click on a notice), so
// that the program's window may take the focus from the program the user was working in: the X11
// startup identifier (DESKTOP_STARTUP_ID) and the Wayland activation token (XDG_ACTIVATION_TOKEN).
// Either may be empty.
#pragma once

#include <string>

namespace ostrelka {

struct ActivationToken {
    std::string startup_id;
    std::string wayland_token;

    bool empty() const { return startup_id.empty() && wayland_token.empty(); }
    bool operator==(const ActivationToken&) const = default;
};

}  // namespace ostrelka
