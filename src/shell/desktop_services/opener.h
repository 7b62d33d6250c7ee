// Hands an address to the desktop's default handler for its scheme.
#pragma once

#include <string>

#include "common/expected.h"

namespace ostrelka::shell {

// Starts `xdg-open` detached with the address as its one argument, never through a shell.
Status open_with_desktop_handler(const std::string& serialized_address);

}  // namespace ostrelka::shell
