// The user's idle time: the desktop's services first, the X server's count last.
#pragma once

#include <cstdint>
#include <optional>

namespace ostrelka::shell {

// Milliseconds since the last keyboard or mouse input, from the first source that answers (see
// desktop_rules/idle_sources.h); nothing when none can say. Event-loop thread only: the X11 source
// uses the application's display.
std::optional<std::uint32_t> desktop_idle_milliseconds();

// The X server's screen-saver extension alone; nothing when the display is not X11 or lacks it.
std::optional<std::uint32_t> x11_idle_milliseconds();

}  // namespace ostrelka::shell
