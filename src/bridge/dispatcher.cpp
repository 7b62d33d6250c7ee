#include "bridge/dispatcher.h"

#include <utility>

#include "bridge/command_table.h"
#include "bridge/commands.h"
#include "bridge/permissions.h"
#include "bridge/rejection_texts.h"

namespace ostrelka::bridge {

BridgeDispatcher make_bridge_dispatcher(update::UpdaterSettings updater_settings) {
    return [shared = std::make_shared<const update::UpdaterSettings>(std::move(updater_settings))](
               ShellContext shell, const BridgeCaller& caller, const std::string& command,
               std::string_view arguments, BridgeReply reply) {
        if (!is_command_permitted(command, caller)) {
            reply(Rejection{refused_text(command)});
            return;
        }
        // Unreadable or oversized text becomes a value that is no object, which each command
        // answers as arguments it did not get.
        auto args = arguments.size() > kArgumentsLimit
                        ? nlohmann::json(nlohmann::json::value_t::discarded)
                        : nlohmann::json::parse(arguments, nullptr, false);
        find_command(command)->handler(
            CommandCall{std::move(shell), caller, std::move(args), shared}, std::move(reply));
    };
}

}  // namespace ostrelka::bridge
