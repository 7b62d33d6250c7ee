// The folder of the single instance's lock and socket on Linux.
#pragma once

#include <string>

#include "common/expected.h"

namespace ostrelka::links {

// $XDG_RUNTIME_DIR when it is a folder private to this user, otherwise
// "com.dorvane.ostrelka-instance" in the user's cache folder ($XDG_CACHE_HOME, or ~/.cache),
// created private if missing and refused if anyone else could reach into it.
Expected<std::string> instance_folder();

}  // namespace ostrelka::links
