#include "menu/panel_address_for.h"

#include <cstdlib>
#include <iostream>
#include <string>

#include "web/panel_address.h"

namespace ostrelka::menu {

url::Url panel_address_for(std::string_view path) {
    auto address = url::Url::parse(web::panel_root_address() + std::string(path));
    if (!address) {
        std::cerr << "panel adresi: " << address.error().message << std::endl;
        std::abort();
    }
    return std::move(address).value();
}

}  // namespace ostrelka::menu
