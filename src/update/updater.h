// The updater: asks the update endpoints for a newer release, downloads and verifies its package,
// and hands it to the installer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/expected.h"
#include "formats/rfc3339.h"
#include "update/http_client.h"
#include "update/minisign.h"
#include "update/package_installer_handoff.h"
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
    std::uint64_t package_limit = kPackageLimit;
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
    std::optional<formats::DateTime> pub_date;
    url::Url download_url;
    std::string signature;
};

// A downloaded package in a new folder of its own in the temporary folder. The folder goes with
// it, unless it was kept for an installer that reads it after this process has ended.
class DownloadedPackage {
  public:
    DownloadedPackage(std::filesystem::path folder, std::filesystem::path file)
        : folder_(std::move(folder)), file_(std::move(file)) {}
    DownloadedPackage(DownloadedPackage&& other) noexcept;
    DownloadedPackage& operator=(DownloadedPackage&&) = delete;
    ~DownloadedPackage() { discard(); }

    const std::filesystem::path& folder() const { return folder_; }
    const std::filesystem::path& file() const { return file_; }
    void moved_to(std::filesystem::path file) { file_ = std::move(file); }

    void keep() { owned_ = false; }
    // Removes the folder now, unless it was kept.
    void discard();

  private:
    std::filesystem::path folder_;
    std::filesystem::path file_;
    bool owned_ = true;
};

class Updater {
  public:
    static Expected<Updater> prepare(UpdaterConfig config);

    // A release newer than the running version, nothing (no update), or the failure.
    Expected<std::optional<Release>> check() const;

    // The package, written to a new folder as it arrives, verified against the release's
    // signature, and carrying the release's version itself. `progress` hears how much of it has
    // arrived.
    Expected<DownloadedPackage> download(const Release& release,
                                         const HttpProgress& progress = {}) const;

    // Verifies again and hands the installer over. Answers how the package reached the system;
    // once an installer of the desktop has it, the folder is kept and the process has ended
    // (unless `on_installer_started` returned).
    Expected<Installation> install(const Release& release, DownloadedPackage& package) const;

  private:
    Updater(UpdaterConfig config, version::SemanticVersion current)
        : config_(std::move(config)), current_(std::move(current)) {}

    Expected<VerifiedSignature> verify(const Release& release,
                                       const std::filesystem::path& package) const;
    Status check_carried_version(const Release& release, const DownloadedPackage& package,
                                 const VerifiedSignature& signature) const;

    UpdaterConfig config_;
    version::SemanticVersion current_;
};

}  // namespace ostrelka::update
