#include "links/target_delivery.h"

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>

#include "links/link_event.h"
#include "links/translate_link.h"
#include "web/panel_address.h"

namespace ostrelka::links {
namespace {

constexpr char kMainWindow[] = "main";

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

void start_delivery_thread(ShellContext shell) {
    try {
        std::thread([shell = std::move(shell)] { deliver_target(shell); }).detach();
    } catch (const std::system_error&) {
        std::abort();  // a target that can never be delivered must not pass silently
    }
}

}  // namespace

void take_launch_link(const ShellContext& shell) {
    auto links = shell->current_links();
    if (!links) return;
    for (const auto& link : *links) {
        if (auto target = translate_link(link)) {
            shell->state().hedef.replace(target->href());
            return;
        }
    }
}

void on_link_event(const ShellContext& shell, std::string_view payload) {
    on_link_event(shell, payload, start_delivery_thread);
}

void on_link_event(const ShellContext& shell, std::string_view payload,
                   const DeliveryStarter& start_delivery) {
    auto link = first_link_of_payload(payload);
    if (!link) return;
    auto target = translate_link(*link);
    if (!target) return;
    shell->state().hedef.replace(target->href());
    focus_main_window(shell);
    start_delivery(shell);
}

void deliver_target(const ShellContext& shell) {
    deliver_target(
        shell, [](std::chrono::nanoseconds duration) { std::this_thread::sleep_for(duration); });
}

void deliver_target(const ShellContext& shell, const Wait& wait) {
    if (!shows_panel_page(shell->find_window(kMainWindow))) wait(kDeliveryWait);
    auto target = shell->state().hedef.take();
    if (!target) return;
    auto window = shell->find_window(kMainWindow);
    if (!window) return;
    (void)window->evaluate_script(delivery_script(*target));
}

void focus_main_window(const ShellContext& shell) {
    auto window = shell->find_window(kMainWindow);
    if (!window) return;
    (void)window->show();
    (void)window->unminimize();
    (void)window->set_focus();
}

std::string delivery_script(std::string_view target) {
    return "(function(h){if(typeof window.ostrelkaHedef==='function')window.ostrelkaHedef(h);"
           "else if(location.hostname==='" +
           web::panel_host() + "')location.href=h;})(" + json_string_literal(target) + ")";
}

}  // namespace ostrelka::links
