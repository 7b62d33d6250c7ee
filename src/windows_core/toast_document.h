// The toast notification document of the Windows layer, built element by element so that the
// title and text are always element content and never markup.
#pragma once

#include <string>
#include <string_view>

namespace ostrelka::windows_core {

// `windows_major_version` above 6 (Windows 10 and later) selects the generic template.
std::string build_toast_document(std::string_view title, std::string_view text,
                                 unsigned windows_major_version);

}  // namespace ostrelka::windows_core
