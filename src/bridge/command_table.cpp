#include "bridge/command_table.h"

#include <array>

namespace ostrelka::bridge {
namespace {

constexpr auto kCommands = std::to_array<CommandRow>({
    {"bildir", notify, "*", true, true},
    {"bosta", idle_seconds, "*", true, true},
    {"guncelle", update, "*", true, true},
    {"hedef", take_target, "*", true, true},
    {"magaza", store_edition, "*", true, true},
    {"pencere", open_window, "*", true, true},
    {"rozet", set_badge, "*", true, true},
    {"surum", version, "*", true, true},
    {"tarayici", open_in_browser, "*", true, true},
});

}  // namespace

const CommandRow* find_command(std::string_view wire_name) {
    for (const auto& row : kCommands) {
        if (row.wire_name == wire_name) return &row;
    }
    return nullptr;
}

}  // namespace ostrelka::bridge
