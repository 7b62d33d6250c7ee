// Turns an ostrelka:// link into the panel address it names, or refuses it.
#pragma once

#include <optional>
#include <string_view>

#include "url/url.h"

namespace ostrelka::links {

std::optional<url::Url> translate_link(std::string_view link);

}  // namespace ostrelka::links
