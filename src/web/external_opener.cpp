#include "web/external_opener.h"

#include <array>

#include "url/url.h"

namespace ostrelka::web {
namespace {

constexpr auto kExternalSchemes =
    std::to_array<std::string_view>({"tel", "http", "https", "mailto"});

}  // namespace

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
