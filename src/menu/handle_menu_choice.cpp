#include "menu/handle_menu_choice.h"

#include "menu/menu_commands.h"

namespace ostrelka::menu {

void handle_menu_choice(const ShellContext& shell, std::string_view identifier) {
    if (const auto* command = find_menu_command(identifier)) command->action(shell, identifier);
}

}  // namespace ostrelka::menu
