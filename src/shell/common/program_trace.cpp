#include "shell/common/program_trace.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace ostrelka::shell {

bool trace_wanted() {
    static const bool wanted = std::getenv("OSTRELKA_TRACE") != nullptr;
    return wanted;
}

void trace(std::string_view event) {
    if (!trace_wanted()) return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::fprintf(stderr, "ostrelka-trace %lld.%06ld %.*s\n", static_cast<long long>(now.tv_sec),
                 now.tv_nsec / 1000, static_cast<int>(event.size()), event.data());
    std::fflush(stderr);
}

}  // namespace ostrelka::shell
