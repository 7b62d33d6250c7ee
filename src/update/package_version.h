// The version a package of this program carries, and whether an announced release may be
// installed from it.
#pragma once

#include <string_view>

#include "common/expected.h"
#include "version/semver.h"

namespace ostrelka::update {

// The program's version that a package version stands for. Debian packages carry the program's
// semantic version, then "~dev" for a build with the development updater key, then "+debNN" for
// the Debian release they were built on: "2.6.0", "2.6.0~dev", "2.6.0+deb12", "2.6.0~dev+deb13"
// all stand for 2.6.0. Leading "v"s are dropped, as manifests and signatures may write them.
Expected<version::SemanticVersion> program_version_of_package(std::string_view package_version);

// Refuses a package whose own version is not the announced release's, or not newer than the
// running program's.
Status check_package_version(const version::SemanticVersion& carried,
                             const version::SemanticVersion& announced,
                             const version::SemanticVersion& running);

}  // namespace ostrelka::update
