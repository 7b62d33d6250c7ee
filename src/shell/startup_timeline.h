// Moments of a start, for the benchmarks in bench/: written to standard error only when the
// environment variable OSTRELKA_TIMELINE is set, so an ordinary run writes nothing.
#pragma once

#include <string_view>

namespace ostrelka::shell {

// One line "ostrelka-timeline <seconds since the epoch> <moment>"; the wall clock lets the
// benchmark put the program's moments beside its own and the panel's.
void mark_startup_moment(std::string_view moment);

}  // namespace ostrelka::shell
