#include "links/target_delivery.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "web/panel_address.h"
#include "web/window_factory.h"

namespace ostrelka::links {
namespace {

bool shows_panel_page(const WindowHandle& window) {
    if (!window) return false;
    auto address = window->current_url();
    if (!address) return false;
    auto parsed = url::Url::parse(*address);
    return parsed && web::is_panel_address(*parsed);
}

std::string json_string_literal(std::string_view text) {
    try {
        return nlohmann::json(std::string(text)).dump();
    } catch (const nlohmann::json::exception&) {
        return "\"\"";
    }
}

void deliver_target(const ShellContext& shell) {
    auto target = shell->state().hedef.take();
    if (!target) return;
    auto window = shell->find_window(web::kMainWindowLabel);
    if (!window) return;  // closed meanwhile: the target is dropped
    (void)window->evaluate_script(delivery_script(*target, shows_panel_page(window)));
}

}  // namespace

void start_delivery(const ShellContext& shell) {
    if (shows_panel_page(shell->find_window(web::kMainWindowLabel))) {
        deliver_target(shell);
        return;
    }
    // A run that ends during the wait drops the task, so it never holds the shell.
    shell->run_later(kDeliveryWait, [weak = std::weak_ptr<Shell>(shell)] {
        if (auto alive = weak.lock()) deliver_target(alive);
    });
}

std::string delivery_script(std::string_view target, bool panel_page_shown) {
    return std::string(
               "(function(h){if(typeof window.ostrelkaHedef==='function')"
               "window.ostrelkaHedef(h);") +
           (panel_page_shown ? "else location.href=h;" : "") + "})(" + json_string_literal(target) +
           ")";
}

}  // namespace ostrelka::links
