// Idle time from a wrapping millisecond tick counter.
#pragma once

#include <cstdint>

namespace ostrelka::windows_core {

// Whole seconds between the tick of the last input and now. Unsigned 32-bit subtraction gives the
// true difference across the counter's wrap-around (about every 49.7 days).
constexpr std::uint32_t idle_seconds_from_ticks(std::uint32_t now_tick,
                                                std::uint32_t last_input_tick) {
    return static_cast<std::uint32_t>(now_tick - last_input_tick) / 1000;
}

}  // namespace ostrelka::windows_core
