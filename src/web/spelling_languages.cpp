#include "web/spelling_languages.h"

namespace ostrelka::web {

std::vector<std::string> spelling_languages(std::string_view locale) {
    // The language is what comes before the territory, the encoding or the modifier.
    const auto language = locale.substr(0, locale.find_first_of("_-.@"));
    if (language == "tr") return {"tr-TR", "en-US"};
    return {"en-US", "tr-TR"};
}

}  // namespace ostrelka::web
