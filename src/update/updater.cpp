#include "update/updater.h"

#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "formats/http_status.h"
#include "update/find_installer.h"
#include "update/install_folder.h"
#include "update/installable_packages.h"
#include "update/manifest.h"
#include "update/minisign.h"
#include "update/package_kind.h"
#include "update/package_version.h"
#include "update/zip_extract.h"

namespace ostrelka::update {
namespace {

// A ZIP archive is read whole: its directory is at its end.
Expected<std::vector<std::uint8_t>> read_whole_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (!in && !in.eof()) return Error{"could not read " + file.string()};
    return bytes;
}

// The version inside the package where this system reads one, otherwise the one its signature
// names.
Expected<version::SemanticVersion> carried_version(PackageKind kind,
                                                   const std::filesystem::path& package,
                                                   const VerifiedSignature& signature) {
    if (auto inside = version_inside_package(kind, package)) {
        if (!*inside) return inside->error();
        return program_version_of_package(**inside);
    }
    if (!signature.signed_version) {
        return Error{
            "the package's signature names no version, so the package's own version is unknown"};
    }
    return program_version_of_package(*signature.signed_version);
}

bool is_success(long status) {
    return status >= 200 && status <= 299;
}

Error download_status_failure(long status) {
    return Error{"Download request failed with status: " + formats::describe_status(status)};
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
        auto result = http_get(endpoint.href(), "application/json", config_.http, {kManifestLimit});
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

DownloadedPackage::DownloadedPackage(DownloadedPackage&& other) noexcept
    : folder_(std::move(other.folder_)),
      file_(std::move(other.file_)),
      owned_(std::exchange(other.owned_, false)) {}

void DownloadedPackage::discard() {
    if (!owned_) return;
    owned_ = false;
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

Expected<DownloadedPackage> Updater::download(const Release& release,
                                              const HttpProgress& progress) const {
    const std::string version = release.version.to_string();
    auto folder = create_install_folder(config_.temp_folder, config_.product_name, version);
    if (!folder) return folder.error();
    DownloadedPackage package(*folder,
                              *folder / (config_.product_name + "-" + version + "-download"));
    auto file = NewFile::create(package.file());
    if (!file) return file.error();
    const HttpBody body{config_.package_limit, [&file](auto piece) { return file->write(piece); }};
    auto result = http_get(release.download_url.href(), "application/octet-stream", config_.http,
                           body, progress);
    const auto closed = file->close();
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
    if (!closed) return Error{closed.message()};
    auto signature = verify(release, package.file());
    if (!signature) return signature.error();
    if (auto carried = check_carried_version(release, package, *signature); !carried) {
        return Error{carried.message()};
    }
    return package;
}

Expected<VerifiedSignature> Updater::verify(const Release& release,
                                            const std::filesystem::path& package) const {
    return verify_minisign_file(package, release.signature, config_.settings.public_key,
                                release.version.to_string());
}

// A correctly signed package of an older release must not pass for the newer one that a
// manifest announces: the version the package itself carries decides.
Status Updater::check_carried_version(const Release& release, const DownloadedPackage& package,
                                      const VerifiedSignature& signature) const {
    const auto kind = detect_file_package_kind(package.file());
    // What this system cannot install is refused by the installation itself.
    if (!installer_extension(kind) && kind != PackageKind::zip) return {};
    auto carried = carried_version(kind, package.file(), signature);
    if (!carried) return Error{carried.error().message};
    return check_package_version(*carried, release.version, current_);
}

Expected<Installation> Updater::install(const Release& release, DownloadedPackage& package) const {
    if (auto verified = verify(release, package.file()); !verified) return verified.error();
    const auto kind = detect_file_package_kind(package.file());
    const auto extension = installer_extension(kind);
    if (!extension && kind != PackageKind::zip) return Error{"invalid updater binary format"};

    std::filesystem::path installer;
    if (extension) {
        installer = package.folder() / (config_.product_name + "-" + release.version.to_string() +
                                        "-installer." + std::string(*extension));
        std::error_code error;
        std::filesystem::rename(package.file(), installer, error);
        if (error)
            return Error{"could not rename " + package.file().string() + ": " + error.message()};
        package.moved_to(installer);
    } else {
        auto archive = read_whole_file(package.file());
        if (!archive) return archive.error();
        if (auto extracted = extract_zip(*archive, package.folder(), config_.extraction_limit);
            !extracted) {
            return Error{extracted.message()};
        }
        auto found = find_installer(package.folder(), archived_installer_extensions());
        if (!found) return Error{"binary for the current target not found in the archive"};
        installer = *found;
    }

    auto handed = config_.hand_off(installer);
    if (!handed) return handed;
    // The clean-up runs only now: a failed handoff leaves the program fully working. An installer
    // of the desktop reads the package after this process has ended; an installed package leaves
    // the process to the update flow's restart.
    if (*handed == Installation::handed_over) {
        package.keep();
        config_.on_installer_started();
    }
    return handed;
}

}  // namespace ostrelka::update
