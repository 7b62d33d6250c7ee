#include "update/package_version.h"

#include <algorithm>
#include <string>

namespace ostrelka::update {
namespace {

constexpr std::string_view kDevelopmentMark = "~dev";
constexpr std::string_view kDebianReleaseMark = "+deb";

// "+debNN" at the end: the mark and one or more digits.
std::string_view without_debian_release(std::string_view text) {
    const auto mark = text.rfind(kDebianReleaseMark);
    if (mark == std::string_view::npos) return text;
    const auto digits = text.substr(mark + kDebianReleaseMark.size());
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return text;
    }
    return text.substr(0, mark);
}

}  // namespace

Expected<version::SemanticVersion> program_version_of_package(std::string_view package_version) {
    auto text = without_debian_release(version::strip_leading_v(package_version));
    if (text.ends_with(kDevelopmentMark)) text.remove_suffix(kDevelopmentMark.size());
    auto parsed = version::SemanticVersion::parse(text);
    if (!parsed) {
        return Error{"the package's version " + std::string(package_version) +
                     " is not a version of this program"};
    }
    return parsed;
}

Status check_package_version(const version::SemanticVersion& carried,
                             const version::SemanticVersion& announced,
                             const version::SemanticVersion& running) {
    if (carried != announced) {
        return Error{"the package carries version " + carried.to_string() + ", not the announced " +
                     announced.to_string()};
    }
    if (!(carried > running)) {
        return Error{"the package carries version " + carried.to_string() +
                     ", which is not newer than the running " + running.to_string()};
    }
    return {};
}

}  // namespace ostrelka::update
