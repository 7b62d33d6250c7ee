// Any control file gives a version text or none, and any version text is the program's version or
// the one refusal; a value never holds more than the input had.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "update/debian_control.h"
#include "update/package_version.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view control(reinterpret_cast<const char*>(data), size);
    const auto version = ostrelka::update::debian_control_field(control, "Version");
    if (version && version->size() > control.size()) std::abort();
    auto program = ostrelka::update::program_version_of_package(version ? *version : control);
    if (!program && program.error().message.empty()) std::abort();
    return 0;
}
