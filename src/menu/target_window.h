// The window that menu actions other than site, destek and yeni_pencere work on.
#pragma once

#include "shell_interface/shell_context.h"

namespace ostrelka::menu {

// The focused window, else the one labelled "main", else none. A window that cannot say whether
// it has the focus is skipped.
WindowHandle find_target_window(Shell& shell);

}  // namespace ostrelka::menu
