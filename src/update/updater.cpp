#include "update/updater.h"

#include "update/find_installer.h"
#include "update/http_status.h"
#include "update/install_folder.h"
#include "update/installable_packages.h"
#include "update/manifest.h"
#include "update/minisign.h"
#include "update/package_kind.h"
#include "update/zip_extract.h"

namespace ostrelka::update {
namespace {

bool is_success(long status) {
    return status >= 200 && status <= 299;
}

Error download_status_failure(long status) {
    return Error{"Download request failed with status: " + describe_status(status)};
}

}  // namespace

Expected<Updater> Updater::prepare(UpdaterConfig config) {
    if (config.settings.endpoints.empty()) return Error{"Updater does not have any endpoints set."};
    auto current = version::SemanticVersion::parse(config.current_version);
    if (!current) return current.error();
    return Updater(std::move(config), std::move(*current));
}

Expected<std::optional<Release>> Updater::check() const {
    std::optional<Error> remembered;
    std::optional<Manifest> manifest;
    for (const auto& endpoint : config_.settings.endpoints) {
        auto result = http_get(endpoint.href(), "application/json", config_.http);
        if (!result.response) {
            const auto& failure = result.failure;
            if (!failure.status) {
                remembered = Error{failure.description};
                continue;
            }
            if (!is_success(*failure.status)) continue;
            if (*failure.status == 204) return std::optional<Release>{};
            return Error{failure.description};  // the body could not be read
        }
        const long status = result.response->status;
        if (!is_success(status)) continue;
        if (status == 204) return std::optional<Release>{};
        auto document = parse_manifest_json(result.response->body);
        if (!document) return document.error();
        auto read = read_manifest(*document);
        if (!read) {
            remembered = read.error();
            continue;
        }
        manifest = std::move(*read);
        remembered.reset();
        break;
    }
    if (remembered) return *remembered;
    if (!manifest) return Error{"Could not fetch a valid release JSON from the remote"};

    // Only a newer version counts; an older or equal one never fails for a missing platform.
    if (!(manifest->version > current_)) return std::optional<Release>{};
    auto entry = select_release_entry(*manifest, config_.platform_keys);
    if (!entry) return entry.error();
    return std::optional<Release>{Release{std::move(manifest->version), std::move(manifest->notes),
                                          manifest->pub_date, std::move(entry->url),
                                          std::move(entry->signature)}};
}

Expected<std::vector<std::uint8_t>> Updater::download(const Release& release,
                                                      const HttpProgress& progress) const {
    auto result =
        http_get(release.download_url.href(), "application/octet-stream", config_.http, progress);
    if (!result.response) {
        const auto& failure = result.failure;
        if (failure.status && !is_success(*failure.status)) {
            return download_status_failure(*failure.status);
        }
        return Error{failure.description};
    }
    if (!is_success(result.response->status)) {
        return download_status_failure(result.response->status);
    }
    const auto& body = result.response->body;
    std::vector<std::uint8_t> package(body.begin(), body.end());
    if (auto verified = verify(release, package); !verified) return Error{verified.message()};
    return package;
}

Status Updater::verify(const Release& release, std::span<const std::uint8_t> package) const {
    return verify_minisign(package, release.signature, config_.settings.public_key,
                           release.version.to_string());
}

Expected<Installation> Updater::install(const Release& release,
                                        std::span<const std::uint8_t> package) const {
    if (auto verified = verify(release, package); !verified) return Error{verified.message()};
    const auto kind = detect_package_kind(package);
    const auto extension = installer_extension(kind);
    if (!extension && kind != PackageKind::zip) return Error{"invalid updater binary format"};
    const std::string version = release.version.to_string();
    auto folder = create_install_folder(config_.temp_folder, config_.product_name, version);
    if (!folder) return folder.error();

    std::filesystem::path installer;
    const bool written_directly = extension.has_value();
    if (written_directly) {
        installer = *folder / (config_.product_name + "-" + version + "-installer." +
                               std::string(*extension));
        if (auto written = write_new_file(installer, package); !written) {
            return Error{written.message()};
        }
    } else {
        if (auto extracted = extract_zip(package, *folder, config_.extraction_limit); !extracted) {
            return Error{extracted.message()};
        }
        auto found = find_installer(*folder, archived_installer_extensions());
        if (!found) return Error{"binary for the current target not found in the archive"};
        installer = *found;
    }

    auto handed = config_.hand_off(installer);
    if (!handed) {
        if (written_directly) {
            std::error_code ignored;
            std::filesystem::remove(installer, ignored);
        }
        return handed;
    }
    // The clean-up runs only now: a failed hand-off leaves the program fully working. An installed
    // package leaves the process to the update flow's restart.
    if (*handed == Installation::handed_over) config_.on_installer_started();
    return handed;
}

}  // namespace ostrelka::update
