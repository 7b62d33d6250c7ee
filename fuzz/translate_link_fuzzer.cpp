// Whatever the link, a translation is always an https address on the panel host.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "links/translate_link.h"
#include "web/panel_address.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view link(reinterpret_cast<const char*>(data), size);
    auto address = ostrelka::links::translate_link(link);
    if (!address) return 0;
    if (address->scheme() != "https" || address->hostname() != ostrelka::web::panel_host() ||
        !ostrelka::web::is_panel_address(*address) || address->port_number()) {
        std::abort();
    }
    return 0;
}
