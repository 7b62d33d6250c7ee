// The updater: asks the update endpoints for a newer release, downloads and verifies its package,
// and hands it to the installer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/expected.h"
#include "update/http_client.h"
#include "update/package_installer_handoff.h"
#include "update/rfc3339.h"
#include "update/updater_settings.h"
#include "url/url.h"
#include "version/semver.h"

namespace ostrelka::update {

// An installer archive never legitimately unpacks to more than this.
inline constexpr std::uintmax_t kDefaultExtractionLimit = std::uintmax_t{2} << 30;

struct UpdaterConfig {
    UpdaterSettings settings;  // the endpoints, asked in their order, and the public key
    std::string product_name;
    std::string current_version;
    std::vector<std::string> platform_keys;  // candidates, most specific first
    HttpOptions http;
    std::filesystem::path temp_folder;
    std::uintmax_t extraction_limit = kDefaultExtractionLimit;
    // Gives the written package to the system: its package manager, or an installer of the desktop.
    std::function<Expected<Installation>(const std::filesystem::path& package)> hand_off;
    // Called once an installer of the desktop has taken over: the program's exit clean-up and the
    // end of the process. Only in tests does it return.
    std::function<void()> on_installer_started;
};

// A newer release for this platform.
struct Release {
    version::SemanticVersion version;
    std::optional<std::string> notes;
    std::optional<DateTime> pub_date;
    url::Url download_url;
    std::string signature;
};

class Updater {
  public:
    static Expected<Updater> prepare(UpdaterConfig config);

    // A release newer than the running version, nothing (no update), or the failure.
    Expected<std::optional<Release>> check() const;

    // The package, complete in memory and verified against the release's signature. `progress`
    // hears how much of it has arrived.
    Expected<std::vector<std::uint8_t>> download(const Release& release,
                                                 const HttpProgress& progress = {}) const;

    // Verifies again, writes the installer into a new temporary folder and hands it over. Answers
    // how the package reached the system; once an installer has it, the process has ended (unless
    // `on_installer_started` returned).
    Expected<Installation> install(const Release& release,
                                   std::span<const std::uint8_t> package) const;

  private:
    Updater(UpdaterConfig config, version::SemanticVersion current)
        : config_(std::move(config)), current_(std::move(current)) {}

    Status verify(const Release& release, std::span<const std::uint8_t> package) const;

    UpdaterConfig config_;
    version::SemanticVersion current_;
};

}  // namespace ostrelka::update
