#include "shell/common/startup_timeline.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace ostrelka::shell {

bool startup_timeline_wanted() {
    static const bool wanted = std::getenv("OSTRELKA_TIMELINE") != nullptr;
    return wanted;
}

void mark_startup_moment(std::string_view moment) {
    if (!startup_timeline_wanted()) return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::fprintf(stderr, "ostrelka-timeline %lld.%06ld %.*s\n", static_cast<long long>(now.tv_sec),
                 now.tv_nsec / 1000, static_cast<int>(moment.size()), moment.data());
    std::fflush(stderr);
}

}  // namespace ostrelka::shell
