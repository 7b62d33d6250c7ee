// WHATWG URL Standard: the basic URL parser, the serializer and the component getters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/expected.h"

namespace ostrelka::url {

class Url {
  public:
    // Parses `input` (UTF-8; invalid sequences are treated as U+FFFD) against an optional base.
    // Failure carries a short description of why the input is not a URL.
    static Expected<Url> parse(std::string_view input, const Url* base = nullptr);

    // The serialization (href) and the getters of the URL Standard's API, all UTF-8.
    const std::string& href() const;
    std::string protocol() const;  // scheme followed by ":"
    std::string username() const;
    std::string password() const;
    std::string host() const;      // serialized host, with ":port" when a port is present
    std::string hostname() const;  // serialized host without port; empty when there is none
    std::string port() const;      // decimal, or empty
    std::string pathname() const;
    std::string search() const;  // "" or "?" followed by the query
    std::string hash() const;    // "" or "#" followed by the fragment
    std::string origin() const;  // "null" for opaque origins

    // Raw components, for rules that work on the parsed form.
    const std::string& scheme() const;  // lower case, without ":"
    bool has_host() const;              // host is not null (an empty host counts as a host)
    std::optional<std::uint16_t> port_number() const;  // null when absent or the scheme's default
    bool has_opaque_path() const;

    friend bool operator==(const Url& a, const Url& b) { return a.href() == b.href(); }

  private:
    // The representation is the parser's own; only the public interface above is relied on.
    // Components are kept as positions within the serialization rather than as copies.
    struct Span {
        std::size_t begin = 0;
        std::size_t end = 0;
    };

    Url() = default;
    std::string slice(Span span) const { return href_.substr(span.begin, span.end - span.begin); }
    friend class Parser;

    std::string href_;
    std::string scheme_;
    Span username_;
    Span password_;
    Span host_;
    Span path_;
    Span query_;     // after the "?"
    Span fragment_;  // after the "#"
    std::optional<std::uint16_t> port_;
    bool has_host_ = false;
    bool has_query_ = false;
    bool has_fragment_ = false;
    bool opaque_path_ = false;
};

}  // namespace ostrelka::url
