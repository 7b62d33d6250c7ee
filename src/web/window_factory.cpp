#include "web/window_factory.h"

#include <utility>

#include "common/identity.h"
#include "web/download_handler.h"
#include "web/navigation_policy.h"

namespace ostrelka::web {

Expected<WindowHandle> build_window(const ShellContext& shell, const std::string& label,
                                    WindowContent content) {
    WindowSpec spec;
    spec.label = label;
    spec.title = identity::kProductName;
    spec.inner_width = kWindowWidth;
    spec.inner_height = kWindowHeight;
    spec.min_inner_width = kWindowMinWidth;
    spec.min_inner_height = kWindowMinHeight;
    spec.centred = true;
    spec.content = std::move(content);
    // Each handler keeps its own handle; the shell drops them with the web view.
    spec.on_navigation = [shell](const url::Url& target, const NavigationSource& source) {
        return decide_navigation(shell, target, source);
    };
    spec.on_new_window = [shell](const url::Url& requested, const NewWindowSource& source) {
        handle_new_window_request(shell, requested, source);
    };
    spec.on_download = make_download_handler(shell);
    return shell->create_window(std::move(spec));
}

Expected<WindowHandle> open_panel_window(const ShellContext& shell, const url::Url& address) {
    const auto number = shell->state().window_counter.fetch_add(1);
    return build_window(shell, "p-" + std::to_string(number), address);
}

}  // namespace ostrelka::web
