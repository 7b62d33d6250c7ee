#include "shell/startup_timeline.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace ostrelka::shell {

void mark_startup_moment(std::string_view moment) {
    static const bool wanted = std::getenv("OSTRELKA_TIMELINE") != nullptr;
    if (!wanted) return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::fprintf(stderr, "ostrelka-timeline %lld.%06ld %.*s\n", static_cast<long long>(now.tv_sec),
                 now.tv_nsec / 1000, static_cast<int>(moment.size()), moment.data());
    std::fflush(stderr);
}

}  // namespace ostrelka::shell
