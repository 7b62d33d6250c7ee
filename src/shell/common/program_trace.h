// The program's trace: what it did and when (its start's moments, bridge calls and answers,
// renderers, navigations, scripts the program runs in pages, find counts, context menus, the
// origin bar), for the benchmarks in bench/ and for the end-to-end tests that check what the user
// cannot see from outside. Written to standard error only when the environment variable
// OSTRELKA_TRACE is set, so an ordinary run writes nothing.
#pragma once

#include <string_view>

namespace ostrelka::shell {

// Whether events are written. Callers that build an event's text on a busy path (every bridge
// call, every navigation) ask first, so an ordinary run does not build it.
bool trace_wanted();

// One line "ostrelka-trace <seconds since the epoch> <event>"; the wall clock lets the
// benchmark put the program's events beside its own and the panel's.
void trace(std::string_view event);

}  // namespace ostrelka::shell
