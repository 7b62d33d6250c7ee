// The payload of the deep-link facility's link event: a JSON array of serialized links.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ostrelka::links {

std::string link_event_payload(const std::string& serialized_link);

// The serialized form of the payload's first link. Nothing unless the whole payload is a JSON
// array (JSON white space around it only) of strings that each parse as an absolute address, with
// at least one element.
std::optional<std::string> first_link_of_payload(std::string_view payload);

}  // namespace ostrelka::links
