// Moments of a start, for the benchmarks in bench/: written to standard error only when the
// environment variable OSTRELKA_TIMELINE is set, so an ordinary run writes nothing.
#pragma once

#include <string_view>

namespace ostrelka::shell {

// Whether moments are written. Callers that build a moment's text on a busy path (every bridge
// call, every navigation) ask first, so an ordinary run does not build it.
bool startup_timeline_wanted();

// One line "ostrelka-timeline <seconds since the epoch> <moment>"; the wall clock lets the
// benchmark put the program's moments beside its own and the panel's.
void mark_startup_moment(std::string_view moment);

}  // namespace ostrelka::shell
