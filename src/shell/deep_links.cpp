#include "shell/deep_links.h"

#include "shell/qt_shell.h"

namespace ostrelka::shell {

Status DeepLinks::start_before_gui(const std::vector<std::string>& arguments) {
    launch_arguments_ = arguments;
    return {};
}

// The link event raised here reaches no one yet: the setup sequence takes the launch link from
// the current links instead.
Status DeepLinks::start(QtShell& shell) {
    shell.deep_links().process_command_line(launch_arguments_);
    return {};
}

}  // namespace ostrelka::shell
