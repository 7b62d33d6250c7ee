#include "menu/target_window.h"

namespace ostrelka::menu {

WindowHandle find_target_window(Shell& shell) {
    for (auto& window : shell.windows()) {
        auto focused = window->is_focused();
        if (focused && *focused) return window;
    }
    return shell.find_window("main");
}

}  // namespace ostrelka::menu
