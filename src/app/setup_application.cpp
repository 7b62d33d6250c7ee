#include "app/setup_application.h"

#include "links/launch.h"
#include "menu/build_app_menu.h"
#include "menu/handle_menu_choice.h"
#include "web/local_origin.h"
#include "web/window_factory.h"

namespace ostrelka {

Status setup_application(const ShellContext& shell) {
    links::handle_launch(shell, shell->launch_command_line(), links::Launch::first);
    shell->set_later_launch_handler(
        [weak = std::weak_ptr<Shell>(shell)](const LaunchCommandLine& command_line) {
            if (auto alive = weak.lock())
                links::handle_launch(alive, command_line, links::Launch::later);
        });

    auto app_menu = menu::build_app_menu();
    if (!app_menu) return app_menu.error();
    if (auto installed = shell->set_application_menu(*app_menu); !installed) return installed;
    // The shell keeps the handler for the whole run: a weak handle keeps it from owning itself.
    shell->set_menu_handler([weak = std::weak_ptr<Shell>(shell)](const std::string& identifier) {
        if (auto alive = weak.lock()) menu::handle_menu_choice(alive, identifier);
    });

    auto main_window =
        web::build_window(shell, web::kMainWindowLabel, LocalAsset{web::kStartPageAsset});
    if (!main_window) return main_window.error();
    return {};
}

}  // namespace ostrelka
