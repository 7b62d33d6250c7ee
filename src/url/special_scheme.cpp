#include "url/special_scheme.h"

#include <array>
#include <utility>

namespace ostrelka::url {
namespace {

// The special schemes and their default ports: https://url.spec.whatwg.org/#url-miscellaneous
constexpr std::array<std::pair<std::string_view, std::optional<std::uint16_t>>, 6> kSpecialSchemes{{
    {"ftp", 21},
    {"file", std::nullopt},
    {"http", 80},
    {"https", 443},
    {"ws", 80},
    {"wss", 443},
}};

}  // namespace

bool is_special_scheme(std::string_view scheme) {
    for (const auto& entry : kSpecialSchemes) {
        if (entry.first == scheme) return true;
    }
    return false;
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
    for (const auto& [name, port] : kSpecialSchemes) {
        if (name == scheme) return port;
    }
    return std::nullopt;
}

}  // namespace ostrelka::url
