#include "bridge/command_table.h"

namespace ostrelka::bridge {

const CommandRow* find_command(std::string_view wire_name) {
    for (const auto& row : kCommandTable) {
        if (row.wire_name == wire_name) return &row;
    }
    return nullptr;
}

}  // namespace ostrelka::bridge
