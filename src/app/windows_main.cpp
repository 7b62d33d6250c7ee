// The Windows program, the web view aside: the single-instance guard first, so that a later
// launch hands its command line to the running instance and ends; then the running program over
// the Win32 layer, with the console page standing in for the main window's web view.
#include <cstdio>
#include <memory>
#include <variant>

#include "common/identity.h"
#include "links/launch.h"
#include "web/window_factory.h"
#include "win32/console_page.h"
#include "win32/single_instance.h"
#include "win32/win32_shell.h"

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
    if (!claimed) {
        std::fprintf(stderr, "Ostrelka başlatılamadı: %s\n", claimed.error().message.c_str());
        return 1;
    }
    if (std::holds_alternative<win32::HandedOver>(*claimed)) return 0;
    shell->keep_instance_guard(
        std::move(std::get<std::unique_ptr<win32::InstanceGuard>>(*claimed)));

    const ShellContext context = shell;
    shell->add_window(std::make_shared<win32::ConsolePage>(web::kMainWindowLabel));
    links::handle_launch(context, launch, links::Launch::first);
    shell->set_later_launch_handler([context](const LaunchCommandLine& later) {
        links::handle_launch(context, later, links::Launch::later);
    });
    win32::serve_console_bridge(shell);
    shell->run_message_loop();
    return 0;
}
