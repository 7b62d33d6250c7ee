// The application's entry on docks and task managers, told through the launcher-entry interface
// on the session bus (`com.canonical.Unity.LauncherEntry`): the largest badge count among the
// windows and the combined progress of the transfers under way. The entry itself is made on first
// use and stays private to this file, like every desktop service's state.
#pragma once

#include <QObject>

#include <cstdint>
#include <memory>
#include <string>

#include "shell/common/gui_thread.h"
#include "shell_interface/shell_context.h"

namespace ostrelka::shell {

// This window's count; forgotten when the window is destroyed. Event-loop thread only.
void set_dock_window_count(QObject& window, const std::string& label, std::uint32_t count);

// A transfer counted on the dock while the answer lives; usable from any thread. Its reports reach
// the entry on the event loop, in order, and are dropped once the loop has ended.
std::unique_ptr<TransferProgress> start_dock_transfer(const GuiThread& gui);

}  // namespace ostrelka::shell
