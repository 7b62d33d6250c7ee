#include "win32/idle_time.h"

#include <windows.h>

#include "windows_core/idle_ticks.h"

namespace ostrelka::win32 {

std::uint32_t idle_seconds() {
    LASTINPUTINFO last_input{};
    last_input.cbSize = sizeof(last_input);
    if (!GetLastInputInfo(&last_input)) return 0;
    return windows_core::idle_seconds_from_ticks(GetTickCount(), last_input.dwTime);
}

}  // namespace ostrelka::win32
