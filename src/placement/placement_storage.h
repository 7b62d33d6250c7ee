// Where the placement file lives, and reading and writing it as a whole.
#pragma once

#include <filesystem>
#include <optional>

#include "common/expected.h"
#include "placement/placement_record.h"

namespace ostrelka::placement {

// $XDG_CONFIG_HOME/com.dorvane.ostrelka/.window-state.json, with ~/.config standing in when the
// variable is unset, empty or relative. Nothing when neither gives an absolute folder.
std::optional<std::filesystem::path> placement_file_path(const char* xdg_config_home,
                                                         const char* home);

// The records of the file; no records when it is missing, unreadable, not a regular file or
// malformed. The file itself is never touched.
PlacementRecords load_placement_file(const std::filesystem::path& file);

// Creates the missing folders and replaces the file's content in one step.
Status save_placement_file(const std::filesystem::path& file, const PlacementRecords& records);

}  // namespace ostrelka::placement
