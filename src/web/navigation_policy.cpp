#include "web/navigation_policy.h"

#include "web/panel_address.h"
#include "web/window_factory.h"

namespace ostrelka::web {

NavigationDecision decide_navigation(const ShellContext& shell, const url::Url& target) {
    if (is_google_sign_in_address(target)) {
        open_externally(shell, profile_page_address());
        return NavigationDecision::cancel;
    }
    return NavigationDecision::proceed;
}

void handle_new_window_request(const ShellContext& shell, const url::Url& requested) {
    if (is_panel_address(requested)) {
        // A failed window is not reported anywhere.
        shell->run_async(Shell::WorkerPool::windows,
                         [shell, address = requested] { (void)open_panel_window(shell, address); });
        return;
    }
    open_externally(shell, requested.href());
}

}  // namespace ostrelka::web
