// A later launch's side of the single instance on Linux: its command line to the running instance.
#pragma once

#include <string>

#include "common/expected.h"
#include "links/handoff_frame.h"
#include "links/handoff_timing.h"

namespace ostrelka::links {

// This process's working directory, or empty when it cannot be read.
std::string working_directory_or_empty();

// Finds the running instance, sends it the frame and waits for its one-byte answer. Fails when no
// instance answered in time; the caller ends the launch the same way either way.
Status hand_off(const std::string& folder, const LaunchCommandLine& handoff,
                const HandoffTiming& timing = {});

}  // namespace ostrelka::links
