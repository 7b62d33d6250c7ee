#include "bridge/dispatcher.h"

#include <utility>

#include "bridge/command_table.h"
#include "bridge/commands.h"
#include "bridge/permissions.h"
#include "bridge/rejection_texts.h"

namespace ostrelka::bridge {

BridgeDispatcher make_bridge_dispatcher(BridgeSettings settings) {
    return [shared = std::make_shared<const BridgeSettings>(std::move(settings))](
               ShellContext shell, const BridgeCaller& caller, const std::string& command,
               const nlohmann::json& args, BridgeReply reply) {
        const auto* row = find_command(command);
        if (!row || !is_row_permitted(*row, caller.window_label,
                                      CallingPage{caller.local_page, caller.page_url})) {
            reply(Rejection{refused_text(command)});
            return;
        }
        row->handler(CommandCall{std::move(shell), caller, args, shared}, std::move(reply));
    };
}

}  // namespace ostrelka::bridge
