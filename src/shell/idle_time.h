// The user's idle time as the X server counts it.
#pragma once

#include <cstdint>
#include <optional>

namespace ostrelka::shell {

// Milliseconds since the last keyboard or mouse input; nothing when the display is not X11 or
// lacks the screen-saver extension. Event-loop thread only: it uses the application's display.
std::optional<std::uint32_t> x11_idle_milliseconds();

}  // namespace ostrelka::shell
