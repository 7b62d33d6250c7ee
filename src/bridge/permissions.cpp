#include "bridge/permissions.h"

#include "bridge/command_table.h"
#include "url/url.h"
#include "web/panel_address.h"

namespace ostrelka::bridge {

bool is_command_permitted(std::string_view command, const BridgeCaller& caller) {
    const auto* row = find_command(command);
    if (!row || (row->windows != "*" && row->windows != caller.window_label)) return false;
    if (caller.local_page) return row->from_start_page;
    // A panel page: any path, query and fragment, on the default port.
    const auto page = url::Url::parse(caller.page_url);
    return row->from_panel_page && page && web::is_panel_address_on_default_port(*page);
}

}  // namespace ostrelka::bridge
