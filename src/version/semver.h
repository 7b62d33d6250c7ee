// Semantic versions (semver 2.0.0): strict parsing, precedence, and the normalised text form.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/expected.h"

namespace ostrelka::version {

class SemanticVersion {
  public:
    // Parses exactly "MAJOR.MINOR.PATCH[-PRERELEASE][+BUILD]"; no surrounding text is accepted.
    static Expected<SemanticVersion> parse(std::string_view text);

    std::uint64_t major() const { return major_; }
    std::uint64_t minor() const { return minor_; }
    std::uint64_t patch() const { return patch_; }
    const std::vector<std::string>& prerelease() const { return prerelease_; }
    const std::vector<std::string>& build() const { return build_; }

    // The normalised form, e.g. "2.6.0-beta.1+exp".
    std::string to_string() const;

    // Precedence of the standard (a pre-release is lower than its release; identifiers compared
    // dot by dot), with build metadata compared last so that only identical versions are equal.
    friend std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b);
    friend bool operator==(const SemanticVersion& a, const SemanticVersion& b) {
        return (a <=> b) == std::strong_ordering::equal;
    }

  private:
    std::uint64_t major_ = 0;
    std::uint64_t minor_ = 0;
    std::uint64_t patch_ = 0;
    std::vector<std::string> prerelease_;
    std::vector<std::string> build_;
};

// Release manifests and signatures may write versions as "v2.6.0" (or "vv2.6.0"): every leading
// 'v' is dropped before parsing.
std::string_view strip_leading_v(std::string_view text);

}  // namespace ostrelka::version
