// The eight bridge commands. Each answers through `reply` exactly once; the permission check has
// already admitted the call.
#pragma once

#include <nlohmann/json.hpp>

#include "app/shell_context.h"
#include "bridge/dispatcher.h"

namespace ostrelka::bridge {

struct CommandCall {
    ShellContext shell;
    BridgeCaller caller;
    nlohmann::json args;
};

using Command = void (*)(const CommandCall& call, BridgeReply reply);

void bildir(const CommandCall& call, BridgeReply reply);
void rozet(const CommandCall& call, BridgeReply reply);
void pencere(const CommandCall& call, BridgeReply reply);
void tarayici(const CommandCall& call, BridgeReply reply);
void hedef(const CommandCall& call, BridgeReply reply);
void bosta(const CommandCall& call, BridgeReply reply);
void magaza(const CommandCall& call, BridgeReply reply);
void guncelle(const CommandCall& call, BridgeReply reply);

}  // namespace ostrelka::bridge
