#include "app/permissions.h"

#include <array>

#include "url/url.h"
#include "web/panel_address.h"

namespace ostrelka {
namespace {

enum class GrantContext { local, panel_page };

struct CommandGrant {
    std::string_view command;
    std::string_view window_pattern;  // "*" admits every label; anything else exactly that label
    GrantContext context;
};

// The panel page pattern: https on the panel host, default port only, any path, query, fragment.
bool matches_panel_page_pattern(const std::string& page_url) {
    auto page = url::Url::parse(page_url);
    return page && web::is_panel_address(*page) && !page->port_number();
}

constexpr auto kGrants = std::to_array<CommandGrant>({
    {"bildir", "*", GrantContext::local},
    {"bildir", "*", GrantContext::panel_page},
    {"bosta", "*", GrantContext::local},
    {"bosta", "*", GrantContext::panel_page},
    {"guncelle", "*", GrantContext::local},
    {"guncelle", "*", GrantContext::panel_page},
    {"hedef", "main", GrantContext::local},
    {"hedef", "*", GrantContext::local},
    {"hedef", "*", GrantContext::panel_page},
    {"magaza", "main", GrantContext::local},
    {"magaza", "*", GrantContext::local},
    {"magaza", "*", GrantContext::panel_page},
    {"pencere", "*", GrantContext::local},
    {"pencere", "*", GrantContext::panel_page},
    {kVersionQueryCommand, "*", GrantContext::local},
    {kVersionQueryCommand, "*", GrantContext::panel_page},
    {"rozet", "*", GrantContext::local},
    {"rozet", "*", GrantContext::panel_page},
    {"tarayici", "*", GrantContext::local},
    {"tarayici", "*", GrantContext::panel_page},
});

bool window_matches(std::string_view pattern, std::string_view label) {
    return pattern == "*" || pattern == label;
}

bool context_matches(GrantContext context, const CallingPage& page) {
    if (context == GrantContext::local) return page.local;
    return !page.local && matches_panel_page_pattern(page.url);
}

}  // namespace

bool is_command_permitted(std::string_view command, std::string_view window_label,
                          const CallingPage& page) {
    for (const auto& grant : kGrants) {
        if (grant.command == command && window_matches(grant.window_pattern, window_label) &&
            context_matches(grant.context, page)) {
            return true;
        }
    }
    return false;
}

}  // namespace ostrelka
