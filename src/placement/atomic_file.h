// Replacing a file's whole content so that readers see either the old or the new text, never a
// torn one, even when the process dies or the disk fills up half way.
#pragma once

#include <filesystem>
#include <string_view>

#include "common/expected.h"

namespace ostrelka::placement {

// Writes the text to a temporary file beside the target, flushes it to disk and renames it over
// the target. An empty folder standing where the file belongs is replaced too; anything else that
// cannot be replaced leaves the old content in place and reports the failure.
Status replace_file_atomically(const std::filesystem::path& target, std::string_view text);

}  // namespace ostrelka::placement
