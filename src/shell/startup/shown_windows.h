// Putting the shown windows on the screen before the event loop is held up.
#pragma once

namespace ostrelka::shell {

// Waits, briefly, until the display server has exposed every shown top-level window, then paints
// them and hands the pixels over. Only window-system events are handled meanwhile: no input, no
// sockets.
void put_shown_windows_on_screen();

}  // namespace ostrelka::shell
