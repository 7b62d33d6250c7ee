// The Windows program, the web view aside: the single-instance guard first, so that a later
// launch hands its command line to the running instance and ends; then the running program over
// the Win32 layer, with the console page standing in for the main window's web view.
#include <cstdio>
#include <memory>
#include <string>
#include <variant>

#include "bridge/dispatcher.h"
#include "common/identity.h"
#include "links/launch.h"
#include "update/updater_settings.h"
#include "web/window_factory.h"
#include "win32/console_page.h"
#include "win32/single_instance.h"
#include "win32/win32_shell.h"

namespace {

int startup_failure(const std::string& reason) {
    std::fprintf(stderr, "Ostrelka başlatılamadı: %s\n", reason.c_str());
    return 1;
}

}  // namespace

int main() {
    using namespace ostrelka;
    const LaunchCommandLine launch{
        win32::working_directory_or_empty(), win32::command_line_arguments(), {}};
    auto shell = std::make_shared<win32::Win32Shell>(launch);
    // Handoffs arrive on this thread's message loop, which runs only after the setup below, so
    // none reaches the program before it listens.
    auto claimed = win32::claim_or_hand_off(
        win32::instance_names(identity::kIdentifier), launch,
        [shell](const LaunchCommandLine& later) { shell->receive_later_launch(later); });
    if (!claimed) return startup_failure(claimed.error().message);
    if (std::holds_alternative<win32::HandedOver>(*claimed)) return 0;
    shell->keep_instance_guard(
        std::move(std::get<std::unique_ptr<win32::InstanceGuard>>(*claimed)));

    // The updater's settings are the build's, read once as the Linux program reads them.
    auto updater = update::updater_settings();
    if (!updater) return startup_failure(updater.error().message);

    const ShellContext context = shell;
    shell->add_window(std::make_shared<win32::ConsolePage>(web::kMainWindowLabel));
    links::handle_launch(context, launch, links::Launch::first);
    shell->set_later_launch_handler([context](const LaunchCommandLine& later) {
        links::handle_launch(context, later, links::Launch::later);
    });
    win32::serve_console_bridge(shell, bridge::make_bridge_dispatcher(std::move(*updater)));
    shell->run_message_loop();
    return 0;
}
