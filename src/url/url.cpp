#include "url/url.h"

#include "url/parser.h"

namespace ostrelka::url {

// The getters follow https://url.spec.whatwg.org/#url-class over the serialization.

Expected<Url> Url::parse(std::string_view input, const Url* base) {
    return Parser::parse(input, base);
}

const std::string& Url::href() const {
    return href_;
}
std::string Url::protocol() const {
    return scheme_ + ":";
}
std::string Url::username() const {
    return slice(username_);
}
std::string Url::password() const {
    return slice(password_);
}

std::string Url::host() const {
    if (!has_host_) return {};
    if (!port_) return slice(host_);
    return slice(host_) + ":" + std::to_string(*port_);
}

std::string Url::hostname() const {
    return slice(host_);
}
std::string Url::port() const {
    return port_ ? std::to_string(*port_) : std::string();
}
std::string Url::pathname() const {
    return slice(path_);
}

std::string Url::search() const {
    if (query_.begin == query_.end) return {};
    return "?" + slice(query_);
}

std::string Url::hash() const {
    if (fragment_.begin == fragment_.end) return {};
    return "#" + slice(fragment_);
}

// https://url.spec.whatwg.org/#concept-url-origin, serialized.
std::string Url::origin() const {
    if (scheme_ == "blob") {
        // A blob URL's origin is that of the URL inside it, when that is a web URL. A file URL
        // inside has an opaque origin, which serializes as "null" as well.
        auto inner = parse(pathname());
        if (inner && (inner->scheme() == "http" || inner->scheme() == "https")) {
            return inner->origin();
        }
        return "null";
    }
    if (scheme_ == "ftp" || scheme_ == "http" || scheme_ == "https" || scheme_ == "ws" ||
        scheme_ == "wss") {
        return scheme_ + "://" + host();
    }
    return "null";
}

const std::string& Url::scheme() const {
    return scheme_;
}
bool Url::has_host() const {
    return has_host_;
}
std::optional<std::uint16_t> Url::port_number() const {
    return port_;
}
bool Url::has_opaque_path() const {
    return opaque_path_;
}

}  // namespace ostrelka::url
