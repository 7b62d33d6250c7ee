#include "web/panel_address.h"

#include <array>

#include "common/build_config.h"

namespace ostrelka::web {
namespace {

constexpr std::string_view kGoogleSignInHost = "accounts.google.com";
constexpr auto kExternalSchemes =
    std::to_array<std::string_view>({"tel", "http", "https", "mailto"});

}  // namespace

std::string panel_root_address() {
    return std::string("https://") + build_config::kPanelHost;
}
std::string panel_start_address() {
    return panel_root_address() + "/panel";
}
std::string profile_page_address() {
    return panel_root_address() + "/profil";
}

bool is_panel_address(const url::Url& address) {
    return address.scheme() == "https" && address.has_host() &&
           address.hostname() == build_config::kPanelHost;
}

bool is_panel_address_on_default_port(const url::Url& address) {
    return is_panel_address(address) && !address.port_number();
}

bool is_google_sign_in_address(const url::Url& address) {
    return address.has_host() && address.hostname() == kGoogleSignInHost;
}

std::optional<std::string> external_handoff_address(std::string_view text) {
    auto address = url::Url::parse(text);
    if (!address) return std::nullopt;
    for (auto scheme : kExternalSchemes) {
        if (address->scheme() == scheme) return address->href();
    }
    return std::nullopt;
}

void open_externally(const ShellContext& shell, std::string_view text) {
    if (auto address = external_handoff_address(text)) {
        (void)shell->hand_to_default_handler(*address);  // failures are deliberately silent
    }
}

}  // namespace ostrelka::web
