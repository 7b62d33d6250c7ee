#include "web/panel_address.h"

#include "common/build_config.h"

namespace ostrelka::web {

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

}  // namespace ostrelka::web
