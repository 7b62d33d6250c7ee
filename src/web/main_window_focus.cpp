#include "web/main_window_focus.h"

#include "web/window_factory.h"

namespace ostrelka::web {

void focus_main_window(const ShellContext& shell, const ActivationToken& activation) {
    auto window = shell->find_window(kMainWindowLabel);
    if (!window) return;
    (void)window->show();
    (void)window->unminimize();
    (void)(activation.empty() ? window->set_focus()
                              : window->set_focus_with_activation(activation));
}

}  // namespace ostrelka::web
