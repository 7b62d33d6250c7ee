// Which downloaded packages this system can install, and under which file extension.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/expected.h"
#include "update/package_kind.h"

namespace ostrelka::update {

// The extension a package of `kind` is written with when it is installed as it came, or nothing
// when this system does not install such a package directly (a ZIP archive never is).
// Linux: a Debian package, "deb". Windows: an NSIS installer, "exe", and an MSI package, "msi".
std::optional<std::string_view> installer_extension(PackageKind kind);

// The extensions of the installers looked for in an unpacked ZIP archive, in order of preference.
const std::vector<std::string_view>& archived_installer_extensions();

// The version text that a package of `kind` carries inside itself, read from `package`, where this
// system reads one: on Linux a Debian package's control file. Nothing for other packages (Windows
// installers, ZIP archives), whose version only the signature's trusted comment names.
std::optional<Expected<std::string>> version_inside_package(PackageKind kind,
                                                            const std::filesystem::path& package);

}  // namespace ostrelka::update
