#include "bridge/commands.h"

#include <memory>
#include <string_view>
#include <utility>

#include "bridge/arguments.h"
#include "bridge/rejection_texts.h"
#include "bridge/text_cut.h"
#include "common/identity.h"
#include "update/update_flow.h"
#include "url/url.h"
#include "web/external_opener.h"
#include "web/main_window_focus.h"
#include "web/panel_address.h"
#include "web/window_factory.h"

namespace ostrelka::bridge {
namespace {

constexpr std::size_t kTitleLimit = 120;  // code points
constexpr std::size_t kTextLimit = 300;   // code points

void reject(const BridgeReply& reply, std::string reason) {
    reply(Rejection{std::move(reason)});
}

}  // namespace

void notify(const CommandCall& call, BridgeReply reply) {
    auto title = string_argument(call.args, "baslik");
    if (!title) return reject(reply, title.error().message);
    auto text = string_argument(call.args, "metin");
    if (!text) return reject(reply, text.error().message);
    // A click on the notice brings the program back; the notice may outlive the run's shell.
    call.shell->notify(first_code_points(*title, kTitleLimit), first_code_points(*text, kTextLimit),
                       [weak = std::weak_ptr<Shell>(call.shell)](const ActivationToken& click) {
                           if (auto shell = weak.lock()) web::focus_main_window(shell, click);
                       });
    reply(nullptr);
}

void set_badge(const CommandCall& call, BridgeReply reply) {
    auto count = count_argument(call.args, "sayi");
    if (!count) return reject(reply, count.error().message);
    auto window = call.shell->find_window(call.caller.window_label);
    if (!window) return reject(reply, not_a_window_text());
    (void)window->set_badge(*count);  // a badge that cannot be shown is not reported
    reply(nullptr);
}

void open_window(const CommandCall& call, BridgeReply reply) {
    auto text = string_argument(call.args, "url");
    if (!text) return reject(reply, text.error().message);
    call.shell->run_async(Shell::WorkerPool::windows,
                          [shell = call.shell, text = std::move(*text), reply = std::move(reply)] {
                              auto address = url::Url::parse(text);
                              if (!address) return reject(reply, invalid_address_text());
                              if (!web::is_panel_address(*address))
                                  return reject(reply, not_a_panel_page_text());
                              auto window = web::open_panel_window(shell, *address);
                              if (!window) return reject(reply, window.error().message);
                              reply(nullptr);
                          });
}

void open_in_browser(const CommandCall& call, BridgeReply reply) {
    auto text = string_argument(call.args, "url");
    if (!text) return reject(reply, text.error().message);
    web::open_externally(call.shell, *text);
    reply(nullptr);
}

void take_target(const CommandCall& call, BridgeReply reply) {
    auto target = call.shell->state().hedef.take();
    reply(target ? nlohmann::json(std::move(*target)) : nlohmann::json(nullptr));
}

void idle_seconds(const CommandCall& call, BridgeReply reply) {
    const auto idle = call.shell->idle_milliseconds();
    reply(idle ? *idle / 1000 : 0U);
}

void store_edition(const CommandCall&, BridgeReply reply) {
    reply(false);
}

// Network steps and the installation run off the event loop. An installed update restarts the
// program and an installer that took over ends it: neither is answered. A restart the user
// declined is.
void update(const CommandCall& call, BridgeReply reply) {
    call.shell->run_async(
        Shell::WorkerPool::updates,
        [shell = call.shell, settings = call.updater_settings, reply = std::move(reply)] {
            const auto result = update::run_program_update(shell, *settings);
            switch (result.outcome) {
                case update::UpdateOutcome::no_update:
                    return reply(false);
                case update::UpdateOutcome::installed:
                case update::UpdateOutcome::handed_to_installer:
                    return;
                default:
                    return reject(reply, update_failure_text(result));
            }
        });
}

void version(const CommandCall&, BridgeReply reply) {
    reply(identity::kVersion);
}

}  // namespace ostrelka::bridge
