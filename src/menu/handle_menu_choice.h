// What each normal menu entry does. Runs on the event loop; every failure inside is discarded.
#pragma once

#include <string_view>

#include "shell_interface/shell_context.h"

namespace ostrelka::menu {

void handle_menu_choice(const ShellContext& shell, std::string_view identifier);

}  // namespace ostrelka::menu
