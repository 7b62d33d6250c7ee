#include "links/instance_handoff.h"

#include "links/target_delivery.h"

namespace ostrelka::links {

void on_second_launch(const ShellContext& shell, const std::vector<std::string>&,
                      const std::string&) {
    focus_main_window(shell);
}

void receive_handoff(const ShellContext& shell, DeepLinkFacility& deep_links,
                     const Handoff& handoff) {
    deep_links.process_command_line(handoff.arguments);
    on_second_launch(shell, handoff.arguments, handoff.working_directory);
}

}  // namespace ostrelka::links
