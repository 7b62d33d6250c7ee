#include "desktop_rules/idle_sources.h"

#include <algorithm>
#include <limits>

namespace ostrelka::desktop_rules {

std::optional<std::uint32_t> first_idle_answer(const IdleQuery& ask) {
    for (const auto source : kIdleSourceOrder) {
        if (const auto idle = ask(source, kIdleSourceLimit)) {
            constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
            return static_cast<std::uint32_t>(std::min(*idle, kMax));
        }
    }
    return std::nullopt;
}

}  // namespace ostrelka::desktop_rules
