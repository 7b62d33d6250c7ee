// The keys under which a release manifest lists this build's package.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ostrelka::update {

// "<os>-<arch>-<kind>" then "<os>-<arch>"; only the latter when the installer kind is "unknown".
std::vector<std::string> platform_keys(std::string_view os, std::string_view arch,
                                       std::string_view installer_kind);

// The keys of this build: its operating system, architecture and recorded installer kind.
std::vector<std::string> this_build_platform_keys();

}  // namespace ostrelka::update
