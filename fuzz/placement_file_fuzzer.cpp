// Any bytes: no crash, and whatever is accepted is written back in a form that reads the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "placement/placement_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ostrelka::placement;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto records = parse_placement_records(text);
    if (!records) return 0;
    const auto written = format_placement_records(*records);
    auto reread = parse_placement_records(written);
    if (!reread || *reread != *records || format_placement_records(*reread) != written) {
        std::abort();
    }
    return 0;
}
