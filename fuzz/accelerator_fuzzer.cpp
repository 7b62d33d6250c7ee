// Whatever the notation, a shortcut that parses is written back in a form that parses to itself.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "menu/accelerator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view notation(reinterpret_cast<const char*>(data), size);
    auto accelerator = ostrelka::menu::parse_accelerator(notation);
    if (!accelerator) return 0;
    auto again = ostrelka::menu::parse_accelerator(ostrelka::menu::accelerator_text(*accelerator));
    if (!again || !(*again == *accelerator)) std::abort();
    return 0;
}
