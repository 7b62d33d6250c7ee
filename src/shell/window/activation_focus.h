// Gives a window the focus for the user's act elsewhere (a launch the desktop started, a click on
// a notice), with the desktop's activation token: on X11 the token's time stamp makes the window
// manager's focus-stealing prevention let the request through, and the startup notification is
// ended; on Wayland the compositor takes the token itself.
#pragma once

#include <QWidget>

#include "shell_interface/activation_token.h"

namespace ostrelka::shell {

void focus_with_activation(QWidget& window, const ActivationToken& activation);

}  // namespace ostrelka::shell
