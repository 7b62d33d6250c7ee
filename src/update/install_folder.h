// Where a downloaded installer is put: a new folder of its own in the temporary folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "common/expected.h"

namespace ostrelka::update {

// Creates "<product>-<version>-updater-XXXXXX" in `temp_folder`, the six characters drawn from
// A-Z, a-z and 0-9 again while a folder of that name exists.
Expected<std::filesystem::path> create_install_folder(const std::filesystem::path& temp_folder,
                                                      const std::string& product,
                                                      const std::string& version);

// Writes `data` as a new file (never over an existing one).
Status write_new_file(const std::filesystem::path& path, std::span<const std::uint8_t> data);

}  // namespace ostrelka::update
