#include "web/navigation_policy.h"

#include <array>
#include <chrono>
#include <string_view>

#include "web/external_opener.h"
#include "web/local_origin.h"
#include "web/panel_address.h"
#include "web/sign_in_address.h"
#include "web/window_factory.h"

namespace ostrelka::web {
namespace {

// Schemes the engine loads in a frame itself; a navigation to any other scheme ends at a desktop
// handler (`smb:`, `apt:`, the program's own `ostrelka:` …). `file:` is not among them.
constexpr auto kEngineSchemes =
    std::to_array<std::string_view>({"https", "http", "about", "data", "blob", kLocalScheme});
// What the engine may hand to the desktop, from a panel page's own main frame only.
constexpr auto kDesktopSchemes = std::to_array<std::string_view>({"mailto", "tel"});

template <std::size_t N>
bool is_one_of(std::string_view scheme, const std::array<std::string_view, N>& schemes) {
    for (auto known : schemes) {
        if (scheme == known) return true;
    }
    return false;
}

}  // namespace

NavigationDecision decide_navigation(const ShellContext& shell, const url::Url& target,
                                     const NavigationSource& source) {
    const auto scheme = target.scheme();
    if (!is_one_of(scheme, kEngineSchemes)) {
        const bool hand_off =
            source.main_frame && source.panel_page && is_one_of(scheme, kDesktopSchemes);
        return hand_off ? NavigationDecision::proceed : NavigationDecision::cancel;
    }
    if (source.main_frame && is_google_sign_in_address(target)) {
        if (shell->state().sign_in_handoff.admit(std::chrono::steady_clock::now())) {
            open_externally(shell, profile_page_address());
        }
        return NavigationDecision::cancel;
    }
    return NavigationDecision::proceed;
}

void handle_new_window_request(const ShellContext& shell, const url::Url& requested,
                               const NewWindowSource& source) {
    if (!source.panel_main_frame && !source.user_gesture) return;
    if (is_panel_address(requested)) {
        // A failed window is not reported anywhere.
        shell->run_async(Shell::WorkerPool::windows,
                         [shell, address = requested] { (void)open_panel_window(shell, address); });
        return;
    }
    open_externally(shell, requested.href());
}

bool may_start_download(const DownloadSource& source) {
    return source.panel_page || source.user_gesture || source.earlier_downloads == 0;
}

}  // namespace ostrelka::web
