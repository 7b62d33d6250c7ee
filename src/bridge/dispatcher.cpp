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
               const nlohmann::json& args, BridgeReply reply) {
        if (!is_command_permitted(command, caller.window_label,
                                  CallingPage{caller.local_page, caller.page_url})) {
            reply(Rejection{refused_text(command)});
            return;
        }
        find_command(command)->handler(CommandCall{std::move(shell), caller, args, shared},
                                       std::move(reply));
    };
}

}  // namespace ostrelka::bridge
