// The user's idle time as the desktop's own services on the session bus count it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace ostrelka::shell {

// GNOME's compositor: `org.gnome.Mutter.IdleMonitor` `GetIdletime`, in milliseconds.
std::optional<std::uint64_t> gnome_idle_milliseconds(std::chrono::milliseconds limit);

// The session's screen saver (KDE Plasma and others): `org.freedesktop.ScreenSaver`
// `GetSessionIdleTime`, which KDE answers in milliseconds.
std::optional<std::uint64_t> screen_saver_idle_milliseconds(std::chrono::milliseconds limit);

}  // namespace ostrelka::shell
