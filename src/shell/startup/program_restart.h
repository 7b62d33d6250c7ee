// Starting the program again after an update has installed a new version over it.
#pragma once

#include <string>
#include <vector>

#include "common/expected.h"

namespace ostrelka::shell {

// The path of this process's executable, read at start: an update later replaces the file at that
// path, while this process keeps the old one.
std::string own_executable();

// Starts `executable` with `arguments` (argument 0 first) in a session of its own, so that it
// outlives this process, and with no descriptor of this process beyond the standard three.
Status start_detached(const std::string& executable, const std::vector<std::string>& arguments);

}  // namespace ostrelka::shell
