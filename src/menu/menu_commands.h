// Every normal menu entry in one row: its identifier, its text, its shortcut and what it does.
// The menu model is built from these rows and the menu handler dispatches through them, so the
// two cannot disagree.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell_interface/shell_context.h"

namespace ostrelka::menu {

// What an entry does when chosen; runs on the event loop, every failure inside is discarded.
using MenuAction = void (*)(const ShellContext& shell, std::string_view identifier);

struct MenuCommand {
    std::string identifier;  // "git:" identifiers carry the panel path they open
    std::string text;
    std::string shortcut;  // accelerator notation; empty for none
    MenuAction action;
};

// In the menu's creation order.
const std::vector<MenuCommand>& menu_commands();

// The row of an identifier, or nullptr.
const MenuCommand* find_menu_command(std::string_view identifier);

}  // namespace ostrelka::menu
