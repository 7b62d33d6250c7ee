// Bringing the main window forward for the user's act elsewhere: a later launch, a click on a
// notice.
#pragma once

#include "shell_interface/shell_context.h"

namespace ostrelka::web {

// Show, restore and focus the main window, with the desktop's token for the act that asked for it,
// if any; each step is tried even if an earlier one failed.
void focus_main_window(const ShellContext& shell, const ActivationToken& activation = {});

}  // namespace ostrelka::web
