#include "update/platform_keys.h"

#include "common/build_config.h"

namespace ostrelka::update {
namespace {

#if defined(__linux__)
constexpr std::string_view kOsWord = "linux";
#elif defined(_WIN32)
constexpr std::string_view kOsWord = "windows";
#else
#error "the update platform key needs this system's word"
#endif

#if defined(__x86_64__)
constexpr std::string_view kArchWord = "x86_64";
#elif defined(__aarch64__)
constexpr std::string_view kArchWord = "aarch64";
#else
#error "the update platform key needs this architecture's word"
#endif

}  // namespace

std::vector<std::string> platform_keys(std::string_view os, std::string_view arch,
                                       std::string_view installer_kind,
                                       std::string_view target_release) {
    const std::string base = std::string(os) + "-" + std::string(arch);
    if (installer_kind == "unknown") return {base};
    const std::string with_kind = base + "-" + std::string(installer_kind);
    if (target_release.empty()) return {with_kind, base};
    return {with_kind + "-" + std::string(target_release), with_kind, base};
}

std::vector<std::string> this_build_platform_keys() {
    return platform_keys(kOsWord, kArchWord, build_config::kInstallerKind,
                         build_config::kTargetRelease);
}

}  // namespace ostrelka::update
