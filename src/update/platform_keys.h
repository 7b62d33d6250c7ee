// The keys under which a release manifest lists this build's package.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ostrelka::update {

// "<os>-<arch>-<kind>-<release>" where the build names the release its package is made for, then
// "<os>-<arch>-<kind>", then "<os>-<arch>"; only the last when the installer kind is "unknown". A
// manifest may list a package per release, and one made for another release is never chosen.
std::vector<std::string> platform_keys(std::string_view os, std::string_view arch,
                                       std::string_view installer_kind,
                                       std::string_view target_release);

// The keys of this build: its operating system, architecture, installer kind and target release.
std::vector<std::string> this_build_platform_keys();

}  // namespace ostrelka::update
