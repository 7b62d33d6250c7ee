// The script bridge's one entry point: every page-script call is checked against the permission
// table and then dispatched to its command. The shell only carries calls and answers.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "bridge/bridge_caller.h"
#include "shell_interface/shell_context.h"
#include "update/updater_settings.h"

namespace ostrelka::bridge {

struct Rejection {
    std::string reason;
};
using BridgeAnswer = std::variant<nlohmann::json, Rejection>;
using BridgeReply = std::function<void(BridgeAnswer)>;

// Arguments longer than this are never read: they count as unreadable, as text that is no JSON
// does.
inline constexpr std::size_t kArgumentsLimit = std::size_t{1} << 20;

// Checks a call against the permission table, then reads its arguments (the JSON text the page
// sent) and runs the command. A refused call's arguments are never read. `reply` is called
// exactly once, on the event loop for most commands and on a worker for the asynchronous ones.
using BridgeDispatcher =
    std::function<void(ShellContext shell, const BridgeCaller& caller, const std::string& command,
                       std::string_view arguments, BridgeReply reply)>;

// The dispatcher of a run with these settings.
BridgeDispatcher make_bridge_dispatcher(update::UpdaterSettings updater_settings);

}  // namespace ostrelka::bridge
