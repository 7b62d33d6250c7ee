// Shortcuts in accelerator notation ("CmdOrCtrl+Shift+3") and how a menu shows them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/expected.h"
#include "shell_interface/menu_bar.h"

namespace ostrelka::menu {

// Modifiers joined by "+", then one key. "CmdOrCtrl" and "Ctrl" both mean the Ctrl key.
Expected<Accelerator> parse_accelerator(std::string_view notation);

// "Ctrl+", "Shift+", "Alt+" in that order, then the key: "Ctrl+Shift+3".
std::string accelerator_text(const Accelerator& accelerator);

}  // namespace ostrelka::menu
