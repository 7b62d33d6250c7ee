// A launch's command line: the folder it was started in, its arguments, argument 0 (the program
// path) first, and the token with which the desktop lets it take the focus. What a later launch
// hands to the running instance.
#pragma once

#include <string>
#include <vector>

#include "shell_interface/activation_token.h"

namespace ostrelka {

struct LaunchCommandLine {
    std::string working_directory;
    std::vector<std::string> arguments;
    ActivationToken activation;
};

}  // namespace ostrelka
