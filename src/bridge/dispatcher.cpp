#include "bridge/dispatcher.h"

#include <array>
#include <string_view>
#include <utility>

#include "app/identity.h"
#include "app/permissions.h"
#include "bridge/commands.h"
#include "bridge/rejection_texts.h"

namespace ostrelka::bridge {
namespace {

struct NamedCommand {
    std::string_view name;
    Command run;
};

constexpr auto kCommands = std::to_array<NamedCommand>({
    {"bildir", bildir},
    {"rozet", rozet},
    {"pencere", pencere},
    {"tarayici", tarayici},
    {"hedef", hedef},
    {"bosta", bosta},
    {"magaza", magaza},
    {"guncelle", guncelle},
});

Command find_command(std::string_view name) {
    for (const auto& command : kCommands) {
        if (command.name == name) return command.run;
    }
    return nullptr;
}

}  // namespace

void handle_bridge_call(ShellContext shell, const BridgeCaller& caller, const std::string& command,
                        const nlohmann::json& args, BridgeReply reply) {
    if (!is_command_permitted(command, caller.window_label,
                              CallingPage{caller.local_page, caller.page_url})) {
        reply(Rejection{refused_text(command)});
        return;
    }
    if (command == kVersionQueryCommand) {
        reply(nlohmann::json(identity::kVersion));
        return;
    }
    const Command run = find_command(command);
    if (!run) {
        reply(Rejection{refused_text(command)});
        return;
    }
    run(CommandCall{std::move(shell), caller, args}, std::move(reply));
}

}  // namespace ostrelka::bridge
