// Gives a window the focus for a launch the desktop started, with the launch's activation token:
// on X11 the token's time stamp makes the window manager's focus-stealing prevention let the
// request through, and the launch's startup notification is ended; on Wayland the compositor takes
// the token itself.
#pragma once

#include <QWidget>

#include "shell_interface/activation_token.h"

namespace ostrelka::shell {

void focus_for_launch(QWidget& window, const ActivationToken& launch);

}  // namespace ostrelka::shell
