// The version a Debian package carries in its control file (Linux, over libarchive).
#pragma once

#include <filesystem>
#include <string>

#include "common/expected.h"

namespace ostrelka::update {

// The "Version" field of the package's control file, read from the `ar` archive's control member
// (plain, gzip, xz or zstd); only that member is read, within small limits.
Expected<std::string> read_debian_package_version(const std::filesystem::path& package);

}  // namespace ostrelka::update
