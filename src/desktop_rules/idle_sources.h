// Where the user's idle time comes from on a Linux desktop, and in which order they are asked.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace ostrelka::desktop_rules {

enum class IdleSource {
    // GNOME's compositor counts input of every client, Wayland and Xwayland alike.
    gnome_idle_monitor,
    // The session's screen saver service (KDE Plasma and others).
    session_screen_saver,
    // The X server's screen-saver extension; under Xwayland it sees only X11 clients' input.
    x11_screen_saver,
};

// Most faithful first: the X extension is asked last because under a Wayland compositor it can
// miss most input.
inline constexpr std::array kIdleSourceOrder{
    IdleSource::gnome_idle_monitor, IdleSource::session_screen_saver, IdleSource::x11_screen_saver};

// A source that hangs must not hold the answer (and the event loop) for long.
inline constexpr std::chrono::milliseconds kIdleSourceLimit{200};

// Asks one source, waiting at most `limit`: milliseconds since the last input, or nothing when the
// source is absent, fails or does not answer in time.
using IdleQuery =
    std::function<std::optional<std::uint64_t>(IdleSource source, std::chrono::milliseconds limit)>;

// The first answer in kIdleSourceOrder, capped to 32 bits; nothing when no source answers.
std::optional<std::uint32_t> first_idle_answer(const IdleQuery& ask);

}  // namespace ostrelka::desktop_rules
