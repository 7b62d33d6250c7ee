// Any response body is either refused with a description or read into a manifest; reading never
// crashes, and a manifest always yields an entry or the candidate-list failure.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "update/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    auto document = ostrelka::update::parse_manifest_json(body);
    if (!document) {
        if (document.error().message.empty()) std::abort();
        return 0;
    }
    auto manifest = ostrelka::update::read_manifest(*document);
    if (!manifest) {
        if (manifest.error().message.empty()) std::abort();
        return 0;
    }
    (void)manifest->version.to_string();
    auto entry =
        ostrelka::update::select_release_entry(*manifest, {"linux-x86_64-deb", "linux-x86_64"});
    if (!entry && entry.error().message.empty()) std::abort();
    return 0;
}
