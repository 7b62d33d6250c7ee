#include "menu/target_window.h"

#include "web/window_factory.h"

namespace ostrelka::menu {

WindowHandle find_target_window(Shell& shell) {
    for (auto& window : shell.windows()) {
        auto focused = window->is_focused();
        if (focused && *focused) return window;
    }
    return shell.find_window(web::kMainWindowLabel);
}

}  // namespace ostrelka::menu
