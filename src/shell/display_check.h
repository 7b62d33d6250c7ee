// Whether the display server that Qt will use can be reached. Qt itself aborts when it cannot
// open its platform, which would end the program without its own failure text.
#pragma once

#include "common/expected.h"

namespace ostrelka::shell {

// Tries the display the platform plugin will pick: the one named by QT_QPA_PLATFORM, otherwise
// Wayland or X11, whichever answers. Platforms without a display server (offscreen) always pass.
Status check_display_reachable();

}  // namespace ostrelka::shell
