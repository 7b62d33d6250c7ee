// Shortcuts in accelerator notation ("CmdOrCtrl+Shift+3") and how a menu label shows them.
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

// The entry's text, a tab and the shortcut; just the text when there is none.
std::string entry_label(std::string_view text, const std::optional<Accelerator>& shortcut);

}  // namespace ostrelka::menu
