// The user's idle time from the time of the last keyboard or mouse input.
#pragma once

#include <cstdint>

namespace ostrelka::win32 {

// Whole seconds since the last input; 0 when the system cannot say.
std::uint32_t idle_seconds();

}  // namespace ostrelka::win32
