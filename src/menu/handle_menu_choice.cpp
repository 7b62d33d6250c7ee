#include "menu/handle_menu_choice.h"

#include <string>

#include "app/build_config.h"
#include "menu/panel_address_for.h"
#include "menu/target_window.h"
#include "menu/zoom.h"
#include "web/panel_address.h"
#include "web/window_factory.h"

namespace ostrelka::menu {
namespace {

constexpr std::string_view kGitPrefix = "git:";

void open_in_browser(const ShellContext& shell, const ShellWindow& window) {
    auto current = window.current_url();
    if (!current) return;
    auto address = url::Url::parse(*current);
    if (address && web::is_panel_address(*address)) {
        web::open_externally(shell, *current);
    } else {
        web::open_externally(shell, web::panel_start_address());
    }
}

// Navigate, show, focus: each step is tried even when an earlier one failed.
void go_to_section(ShellWindow& window, std::string_view path) {
    (void)window.navigate(panel_address_for(path));
    (void)window.show();
    (void)window.set_focus();
}

}  // namespace

void handle_menu_choice(const ShellContext& shell, std::string_view identifier) {
    if (identifier == "site") {
        web::open_externally(shell, std::string("https://") + build_config::kWebsiteHost);
        return;
    }
    if (identifier == "destek") {
        web::open_externally(shell, std::string("mailto:") + build_config::kSupportEmail);
        return;
    }
    if (identifier == "yeni_pencere") {
        (void)web::open_panel_window(shell, panel_address_for("/panel"));
        return;
    }

    auto target = find_target_window(*shell);
    if (!target) return;
    auto& yakinlik = shell->state().yakinlik;

    if (identifier == "tarayicida_ac") {
        open_in_browser(shell, *target);
    } else if (identifier == "yenile") {
        (void)target->evaluate_script("location.reload()");
    } else if (identifier == "geri") {
        (void)target->evaluate_script("history.back()");
    } else if (identifier == "ileri") {
        (void)target->evaluate_script("history.forward()");
    } else if (identifier == "buyut") {
        change_zoom(yakinlik, *target, kZoomStep);
    } else if (identifier == "kucult") {
        change_zoom(yakinlik, *target, -kZoomStep);
    } else if (identifier == "gercek") {
        reset_zoom(yakinlik, *target);
    } else if (identifier.starts_with(kGitPrefix)) {
        go_to_section(*target, identifier.substr(kGitPrefix.size()));
    }
}

}  // namespace ostrelka::menu
