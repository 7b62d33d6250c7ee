#include "update/package_installer_handoff.h"

#include <utility>

namespace ostrelka::update {

Expected<Installation> install_or_hand_off(const std::filesystem::path& package,
                                           const PackageManager& package_manager,
                                           const DefaultHandler& default_handler) {
    auto answer = package_manager(package);
    switch (answer.result) {
        case PackageInstallAnswer::Result::installed:
            return Installation::installed;
        case PackageInstallAnswer::Result::failed:
            return Error{std::move(answer.failure)};
        case PackageInstallAnswer::Result::no_package_manager:
            break;
    }
    if (auto handed = default_handler(package); !handed) return Error{handed.message()};
    return Installation::handed_over;
}

}  // namespace ostrelka::update
