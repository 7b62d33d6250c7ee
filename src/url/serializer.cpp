// The URL serializer, which also records where each component lands in the serialization,
// and its inverse for reusing a parsed URL as a base.
#include <string>
#include <utility>

#include "url/parser.h"
#include "url/special_scheme.h"

namespace ostrelka::url {

// https://url.spec.whatwg.org/#concept-url-serializer, never excluding the fragment. The path is
// kept serialized, which leaves https://url.spec.whatwg.org/#url-path-serializer a copy.
Url Parser::to_url(UrlRecord&& record) {
    Url url;
    std::string& href = url.href_;
    const auto span_of = [&href](std::string_view text) {
        const std::size_t begin = href.size();
        href += text;
        return Url::Span{begin, href.size()};
    };

    // 1.
    href = record.scheme;
    href += ':';
    if (record.host) {  // 2.
        href += "//";
        if (!record.username.empty() || !record.password.empty()) {  // 2.2.
            url.username_ = span_of(record.username);
            if (!record.password.empty()) {
                href += ':';
                url.password_ = span_of(record.password);
            }
            href += '@';
        }
        // 2.3.: the host is serialized already.
        url.host_ = span_of(*record.host);
        url.has_host_ = true;
        if (record.port) {  // 2.4.
            href += ':';
            href += std::to_string(*record.port);
            url.port_ = record.port;
        }
    } else if (!record.opaque_path && record.path.serialization().starts_with("//")) {
        // 3.: two or more segments, the first one empty. Without this, the empty first segment
        // would read back as an empty host.
        href += "/.";
    }
    // 4.
    url.opaque_path_ = record.opaque_path.has_value();
    url.path_ = span_of(record.opaque_path ? *record.opaque_path : record.path.serialization());
    if (record.query) {  // 5.
        href += '?';
        url.query_ = span_of(*record.query);
        url.has_query_ = true;
    }
    if (record.fragment) {  // 6.
        href += '#';
        url.fragment_ = span_of(*record.fragment);
        url.has_fragment_ = true;
    }
    url.scheme_ = std::move(record.scheme);
    return url;
}

UrlRecord Parser::to_record(const Url& url) {
    UrlRecord record;
    record.scheme = url.scheme_;
    record.special = is_special_scheme(record.scheme);
    record.username = url.slice(url.username_);
    record.password = url.slice(url.password_);
    if (url.has_host_) record.host = url.slice(url.host_);
    record.port = url.port_;
    if (url.opaque_path_) {
        record.opaque_path = url.slice(url.path_);
    } else {
        record.path = PathList(url.slice(url.path_));
    }
    if (url.has_query_) record.query = url.slice(url.query_);
    if (url.has_fragment_) record.fragment = url.slice(url.fragment_);
    return record;
}

}  // namespace ostrelka::url
