// The setup sequence: runs once on the event loop, before any window exists, and brings the
// application into its working shape.
#pragma once

#include "common/expected.h"
#include "shell_interface/shell_context.h"

namespace ostrelka {

// Fails when a step that must succeed fails; the shell then ends the process before any window
// shows.
Status setup_application(const ShellContext& shell);

}  // namespace ostrelka
