#include "links/translate_link.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "text/utf8.h"
#include "web/panel_address.h"

namespace ostrelka::links {
namespace {

constexpr std::string_view kSchemePrefix = "ostrelka://";
constexpr std::size_t kMaxLinkBytes = 2000;
constexpr std::string_view kDefaultPage = "panel";

bool is_path_character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '/' || c == '_';
}

bool is_forbidden(char32_t c) {
    if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) return true;  // control characters
    switch (c) {
        case U' ':
        case 0x00A0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
        case U'"':
        case U'\'':
        case U'<':
        case U'>':
        case U'@':
        case U'\\':
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;  // the remaining White_Space characters
    }
}

// Malformed UTF-8 is refused rather than guessed at.
bool contains_forbidden_or_malformed(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto decoded = ostrelka::text::decode_next(text.substr(i));
        if (!decoded.well_formed || is_forbidden(decoded.value)) return true;
        i += decoded.length;
    }
    return false;
}

bool has_scheme_prefix(std::string_view link) {
    if (link.size() < kSchemePrefix.size()) return false;
    for (std::size_t i = 0; i < kSchemePrefix.size(); ++i) {
        char c = link[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kSchemePrefix[i]) return false;
    }
    return true;
}

}  // namespace

std::optional<url::Url> translate_link(std::string_view link) {
    if (link.size() > kMaxLinkBytes || link.empty() || !has_scheme_prefix(link))
        return std::nullopt;

    std::string rest(link.substr(kSchemePrefix.size()));
    rest.erase(0, std::min(rest.find_first_not_of('/'), rest.size()));
    if (auto pair = rest.find("/?"); pair != std::string::npos) rest.erase(pair, 1);
    rest.erase(rest.find_last_not_of('/') + 1);

    const std::string_view target = rest;
    const std::string_view path = target.substr(0, target.find_first_of("?#"));
    if (path.find("..") != std::string_view::npos || path.find("//") != std::string_view::npos) {
        return std::nullopt;
    }
    for (char c : path) {
        if (!is_path_character(c)) return std::nullopt;
    }
    if (contains_forbidden_or_malformed(target)) return std::nullopt;

    auto address = url::Url::parse(web::panel_root_address() + "/" +
                                   std::string(target.empty() ? kDefaultPage : target));
    if (!address || !web::is_panel_address(*address)) return std::nullopt;
    return std::move(address).value();
}

}  // namespace ostrelka::links
