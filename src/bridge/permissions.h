// Which page scripts may call which bridge command, from which window and page: the "who may call
// it" column of the command table, checked against the caller.
#pragma once

#include <string_view>

#include "bridge/bridge_caller.h"

namespace ostrelka::bridge {

bool is_command_permitted(std::string_view command, const BridgeCaller& caller);

}  // namespace ostrelka::bridge
