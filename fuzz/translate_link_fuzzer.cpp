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
    // The start page takes every target as a panel page without a test of its own.
    if (!ostrelka::web::is_panel_address_on_default_port(*address)) std::abort();
    return 0;
}
