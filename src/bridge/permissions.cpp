#include "bridge/permissions.h"

#include "bridge/command_table.h"
#include "url/url.h"
#include "web/panel_address.h"

namespace ostrelka {
namespace {

// Any path, query and fragment.
bool matches_panel_page_pattern(const std::string& page_url) {
    auto page = url::Url::parse(page_url);
    return page && web::is_panel_address_on_default_port(*page);
}

}  // namespace

bool is_command_permitted(std::string_view command, std::string_view window_label,
                          const CallingPage& page) {
    const auto* row = bridge::find_command(command);
    if (!row || (row->windows != "*" && row->windows != window_label)) return false;
    return page.local ? row->from_start_page
                      : row->from_panel_page && matches_panel_page_pattern(page.url);
}

}  // namespace ostrelka
