// The handlers of the bridge commands; their wire names are in the command table. Each answers
// through `reply` exactly once; the permission check has already admitted the call.
#pragma once

#include <nlohmann/json.hpp>

#include "bridge/dispatcher.h"
#include "shell_interface/shell_context.h"

namespace ostrelka::bridge {

struct CommandCall {
    ShellContext shell;
    BridgeCaller caller;
    nlohmann::json args;
    std::shared_ptr<const update::UpdaterSettings> updater_settings;  // the run's, fixed at start
};

using Command = void (*)(const CommandCall& call, BridgeReply reply);

void notify(const CommandCall& call, BridgeReply reply);           // bildir
void set_badge(const CommandCall& call, BridgeReply reply);        // rozet
void open_window(const CommandCall& call, BridgeReply reply);      // pencere
void open_in_browser(const CommandCall& call, BridgeReply reply);  // tarayici
void take_target(const CommandCall& call, BridgeReply reply);      // hedef
void idle_seconds(const CommandCall& call, BridgeReply reply);     // bosta
void store_edition(const CommandCall& call, BridgeReply reply);    // magaza
void update(const CommandCall& call, BridgeReply reply);           // guncelle
void version(const CommandCall& call, BridgeReply reply);          // surum

}  // namespace ostrelka::bridge
