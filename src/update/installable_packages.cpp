#include "update/installable_packages.h"

namespace ostrelka::update {

std::optional<std::string_view> installer_extension(PackageKind kind) {
    switch (kind) {
#if defined(_WIN32)
        case PackageKind::nsis:
            return "exe";
        case PackageKind::msi:
            return "msi";
#else
        case PackageKind::deb:
            return "deb";
#endif
        default:
            return std::nullopt;
    }
}

const std::vector<std::string_view>& archived_installer_extensions() {
#if defined(_WIN32)
    static const std::vector<std::string_view> extensions{"exe", "msi"};
#else
    static const std::vector<std::string_view> extensions{"deb"};
#endif
    return extensions;
}

}  // namespace ostrelka::update
