// Any link event payload: a link taken from it is an absolute address in serialized form, and the
// payload built for it gives the same link back.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "links/link_event.h"
#include "url/url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view payload(reinterpret_cast<const char*>(data), size);
    auto link = ostrelka::links::first_link_of_payload(payload);
    if (!link) return 0;
    auto parsed = ostrelka::url::Url::parse(*link);
    if (!parsed || parsed->href() != *link) std::abort();
    if (ostrelka::links::first_link_of_payload(ostrelka::links::link_event_payload(*link)) !=
        link) {
        std::abort();
    }
    return 0;
}
