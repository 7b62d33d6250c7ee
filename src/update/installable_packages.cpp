#include "update/installable_packages.h"

#if !defined(_WIN32)
#include "update/debian_package.h"
#endif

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

std::optional<Expected<std::string>> version_inside_package(PackageKind kind,
                                                            const std::filesystem::path& package) {
#if defined(_WIN32)
    (void)kind;
    (void)package;
#else
    if (kind == PackageKind::deb) return read_debian_package_version(package);
#endif
    return std::nullopt;
}

}  // namespace ostrelka::update
