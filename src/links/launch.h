// What the running program does with a launch's command line, its own or a later one's: the link
// it carries becomes the pending target, and a later launch also brings the main window forward.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell_interface/shell_context.h"

namespace ostrelka::links {

// The one URL scheme whose links the program takes.
inline constexpr char kDeepLinkScheme[] = "ostrelka";

// The link a command line carries: exactly the program path and one argument that parses as an
// absolute address of our scheme. Gives its serialized form.
std::optional<std::string> link_of_command_line(const std::vector<std::string>& arguments);

enum class Launch {
    first,  // this process's own launch: the main window does not exist yet
    later,  // a launch the single-instance guard handed over while the program runs
};

// A link that translates replaces `Hedef`. For a later launch it then brings the main window
// forward and starts a delivery; whatever it carried, a later launch ends by bringing the main
// window forward. The start page takes a first launch's target itself.
void handle_launch(const ShellContext& shell, const LaunchCommandLine& command_line, Launch launch);

}  // namespace ostrelka::links
