// The one menu bar of the program, built once at setup and shown on every window.
#pragma once

#include "common/expected.h"
#include "shell_interface/menu_bar.h"

namespace ostrelka::menu {

// The six submenus "Dosya", "Düzen", "Görünüm", "Git", "Pencere", "Yardım". Fails with the
// first entry that cannot be created; there is no partial menu.
Expected<MenuBar> build_app_menu();

}  // namespace ostrelka::menu
