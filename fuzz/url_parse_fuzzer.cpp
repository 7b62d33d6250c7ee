// Any bytes, with or without a base: no crash, and a parsed URL's href parses back to itself.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "url/url.h"

namespace {

using ostrelka::url::Url;

// Bases with credentials, a port, a drive letter, an opaque host and an opaque path reach the
// parser's relative branches.
const std::array<Url, 4>& bases() {
    static const std::array<Url, 4> parsed{
        Url::parse("https://user:pw@example.com:8080/a/b/c?q#f").value(),
        Url::parse("file:///C:/dir/file").value(),
        Url::parse("sc://opaque.host/p/q?r").value(),
        Url::parse("mailto:someone@example.com?subject=x").value(),
    };
    return parsed;
}

void check(const Url& url) {
    volatile std::size_t sink = 0;
    sink = sink + url.protocol().size() + url.username().size() + url.password().size() +
           url.host().size() + url.hostname().size() + url.port().size() + url.pathname().size() +
           url.search().size() + url.hash().size() + url.origin().size();
    auto reparsed = Url::parse(url.href());
    if (!reparsed || reparsed->href() != url.href()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (auto url = Url::parse(input)) check(*url);
    for (const Url& base : bases()) {
        if (auto url = Url::parse(input, &base)) check(*url);
    }
    return 0;
}
