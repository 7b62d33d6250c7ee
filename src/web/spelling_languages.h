// Which dictionaries check the spelling of text fields: Turkish and English (US), the user's
// language first. The page's text is checked against every one of them; the order decides which
// dictionary's suggestions come first.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ostrelka::web {

// The engine's language names ("tr-TR", "en-US"), for a POSIX locale name such as "tr_TR.UTF-8",
// "tr", "en_GB" or "C": Turkish first exactly when the locale's language is Turkish.
std::vector<std::string> spelling_languages(std::string_view locale);

}  // namespace ostrelka::web
