#include "web/shown_origin.h"

#include "web/local_origin.h"
#include "web/panel_address.h"

namespace ostrelka::web {

std::optional<std::string> shown_origin_text(const url::Url& address, std::string_view unicode_host,
                                             bool certificate_error) {
    if (is_panel_address(address) || address.scheme() == kLocalScheme) return std::nullopt;
    std::string text;
    if (!address.has_host() || address.hostname().empty()) {
        // about:blank, data: and the like: the scheme says what it is.
        text = address.scheme() + ":";
    } else {
        const auto ascii = address.hostname();
        text = unicode_host.empty() || unicode_host == ascii
                   ? ascii
                   : std::string(unicode_host) + " (" + ascii + ")";
        if (address.port_number()) text += ":" + address.port();
    }
    if (certificate_error) return std::string(kCertificateErrorMark) + " · " + text;
    if (address.scheme() == "http") return std::string(kPlainHttpMark) + " · " + text;
    return text;
}

}  // namespace ostrelka::web
