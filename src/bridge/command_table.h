// Every bridge command in one row: its name on the wire, its handler and who may call it. The
// dispatcher and the permission check both read this table, so they cannot disagree.
#pragma once

#include <string_view>

#include "bridge/commands.h"

namespace ostrelka::bridge {

struct CommandRow {
    std::string_view wire_name;
    Command handler;
    std::string_view windows;  // "*" admits every label; anything else exactly that label
    bool from_start_page;      // the shell's own start page
    bool from_panel_page;      // an https page of the panel host on the default port
};

// The row of a command, or nullptr for a name that is no command.
const CommandRow* find_command(std::string_view wire_name);

}  // namespace ostrelka::bridge
