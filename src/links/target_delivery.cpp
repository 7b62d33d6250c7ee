#include "links/target_delivery.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "common/build_config.h"
#include "web/local_origin.h"
#include "web/panel_address.h"
#include "web/window_factory.h"

namespace ostrelka::links {
namespace {

std::optional<url::Url> shown_address(const WindowHandle& window) {
    if (!window) return std::nullopt;
    auto address = window->current_url();
    if (!address) return std::nullopt;
    auto parsed = url::Url::parse(*address);
    if (!parsed) return std::nullopt;
    return std::move(*parsed);
}

bool shows_panel_address(const WindowHandle& window) {
    const auto address = shown_address(window);
    return address && web::is_panel_address(*address);
}

// The start page, or a page whose address cannot be told (a window of a port without a web view):
// its script acts only in a document of the program's own origin.
bool may_show_start_page(const WindowHandle& window) {
    const auto address = shown_address(window);
    return !address || address->scheme() == web::kLocalScheme;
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
    // Only the panel and the program's own start page hear of a target; on any other page the
    // window goes to the target itself, so that page never learns it.
    if (shows_panel_address(window)) {
        (void)window->evaluate_script(delivery_script(*target, DeliveryPage::panel));
    } else if (may_show_start_page(window)) {
        (void)window->evaluate_script(delivery_script(*target, DeliveryPage::start_page));
    } else if (const auto address = url::Url::parse(*target)) {
        (void)window->navigate(*address);
    }
}

}  // namespace

void start_delivery(const ShellContext& shell) {
    if (shows_panel_address(shell->find_window(web::kMainWindowLabel))) {
        deliver_target(shell);
        return;
    }
    // A run that ends during the wait drops the task, so it never holds the shell.
    shell->run_later(kDeliveryWait, [weak = std::weak_ptr<Shell>(shell)] {
        if (auto alive = weak.lock()) deliver_target(alive);
    });
}

std::string delivery_script(std::string_view target, DeliveryPage page) {
    // The script runs in whatever document the main frame holds when it arrives: one that is not
    // of the page it was meant for gets nothing.
    const std::string expected_origin =
        page == DeliveryPage::panel ? std::string("https://") + build_config::kPanelHost
                                    : std::string(web::kLocalScheme) + "://" + web::kLocalHost;
    return "(function(h){if(location.protocol+'//'+location.hostname!==" +
           json_string_literal(expected_origin) +
           ")return;if(typeof window.ostrelkaHedef==='function')window.ostrelkaHedef(h);" +
           (page == DeliveryPage::panel ? "else location.href=h;" : "") + "})(" +
           json_string_literal(target) + ")";
}

}  // namespace ostrelka::links
