// Whether the display server that Qt will use can be reached. Qt itself aborts when it cannot
// open its platform, which would end the program without its own failure text.
#pragma once

#include <string>

#include "common/expected.h"

namespace ostrelka::shell {

// The platform plugin this run uses, once its display has answered. QT_QPA_PLATFORM set by the user
// wins (answered as an empty text: nothing to choose); otherwise "xcb" where an X server answers,
// also beside a Wayland compositor, because only X11 lets a window be put back where it was; else
// "wayland". Platforms without a display server (offscreen) always pass.
Expected<std::string> choose_display_platform();

}  // namespace ostrelka::shell
