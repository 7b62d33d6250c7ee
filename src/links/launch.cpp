#include "links/launch.h"

#include "links/target_delivery.h"
#include "links/translate_link.h"
#include "url/url.h"
#include "web/main_window_focus.h"

namespace ostrelka::links {

std::optional<std::string> link_of_command_line(const std::vector<std::string>& arguments) {
    if (arguments.size() != 2) return std::nullopt;
    auto link = url::Url::parse(arguments[1]);
    if (!link || link->scheme() != kDeepLinkScheme) return std::nullopt;
    return link->href();
}

void handle_launch(const ShellContext& shell, const LaunchCommandLine& command_line,
                   Launch launch) {
    auto link = link_of_command_line(command_line.arguments);
    auto target = link ? translate_link(*link) : std::nullopt;
    if (target) shell->state().hedef.replace(target->href());
    if (launch != Launch::later) return;
    // Also without a usable link: the user asked for the program, so its window comes forward,
    // once (each focus with a token also ends the launch's startup notification).
    web::focus_main_window(shell, command_line.activation);
    if (target) start_delivery(shell);
}

}  // namespace ostrelka::links
