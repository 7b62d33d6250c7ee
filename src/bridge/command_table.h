// Every bridge command in one row: its name on the wire, its handler and who may call it. The
// dispatcher and the permission check both read this table, so they cannot disagree.
#pragma once

#include <array>
#include <string_view>

#include "bridge/commands.h"

namespace ostrelka::bridge {

// Every row grants the same today (any window; the start page and panel pages). The columns stay:
// the table is the configuration's statement of who may call what, and a narrower grant is a
// change of one row.
struct CommandRow {
    std::string_view wire_name;
    Command handler;
    std::string_view windows;  // "*" admits every label; anything else exactly that label
    bool from_start_page;      // the shell's own start page
    bool from_panel_page;      // an https page of the panel host on the default port
};

inline constexpr auto kCommandTable = std::to_array<CommandRow>({
    {"bildir", notify, "*", true, true},
    {"bosta", idle_seconds, "*", true, true},
    {"guncelle", update, "*", true, true},
    {"hedef", take_target, "*", true, true},
    {"magaza", store_edition, "*", true, true},
    {"pencere", open_window, "*", true, true},
    {"rozet", set_badge, "*", true, true},
    {"surum", version, "*", true, true},
    {"tarayici", open_in_browser, "*", true, true},
});

// The row of a command, or nullptr for a name that is no command.
const CommandRow* find_command(std::string_view wire_name);

}  // namespace ostrelka::bridge
