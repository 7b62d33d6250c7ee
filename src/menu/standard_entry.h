// Text, shortcut and enabled state of the standard entries: the shell's own English defaults,
// which the menu model never overrides.
#pragma once

#include <optional>
#include <string>

#include "shell_interface/menu_bar.h"

namespace ostrelka::menu {

struct StandardEntryLook {
    std::string text;  // "&" marks the access key
    std::optional<Accelerator> shortcut;
    bool enabled = true;
};

StandardEntryLook standard_entry_look(StandardAction action);

}  // namespace ostrelka::menu
