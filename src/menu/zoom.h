// Per-window zoom kept in Yakinlik. The stored factor is the truth: the web view's own zoom is
// never read back, so a change made by other means is overwritten by the next menu zoom.
#pragma once

#include "shell_interface/shared_state.h"
#include "shell_interface/shell_context.h"

namespace ostrelka::menu {

inline constexpr double kZoomStep = 0.1;
inline constexpr double kSmallestZoom = 0.5;
inline constexpr double kLargestZoom = 2.0;
inline constexpr double kDefaultZoom = 1.0;

// `current` plus `step`, kept on exact tenths (halves away from zero) and clamped to 0.5..2.0.
double stepped_zoom_factor(double current, double step);

// Both hold the Yakinlik lock from reading the stored factor until the window has been given the
// new one. A failed set_zoom leaves the new factor stored all the same.
void change_zoom(Yakinlik& yakinlik, ShellWindow& window, double step);
void reset_zoom(Yakinlik& yakinlik, ShellWindow& window);

}  // namespace ostrelka::menu
