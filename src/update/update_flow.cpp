#include "update/update_flow.h"

#include <cstdlib>
#include <system_error>
#include <utility>

#include "common/build_config.h"
#include "common/identity.h"
#include "update/package_installer_handoff.h"
#include "update/platform_keys.h"
#include "update/updater.h"

namespace ostrelka::update {

namespace {

// A development build trusts the CA of the development panel that `scripts/run-dev` started for
// this user, found in the user's cache folder; any other build has no such file.
std::optional<std::string> development_ca_file() {
    if constexpr (sizeof(build_config::kDevelopmentCaFile) == 1) {
        return std::nullopt;
    } else {
        std::filesystem::path cache;
        if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/') {
            cache = xdg;
        } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
            cache = std::filesystem::path(home) / ".cache";
        } else {
            return std::nullopt;
        }
        return (cache / build_config::kDevelopmentCaFile).string();
    }
}

}  // namespace

UpdateFlowInputs this_program_update_inputs(const UpdaterSettings& settings) {
    std::error_code error;
    auto temp_folder = std::filesystem::temp_directory_path(error);
    if (error) temp_folder = "/tmp";
    return {settings,
            std::nullopt,
            development_ca_file(),
            std::move(temp_folder),
            kDefaultExtractionLimit,
            hand_to_package_installer};
}

UpdateResult run_update_flow(const UpdateFlowInputs& inputs, std::function<void()> end_process) {
    if (!inputs.settings)
        return {UpdateOutcome::preparation_failed, inputs.settings.error().message};
    UpdaterConfig config{
        inputs.settings->endpoints,
        inputs.settings->public_key,
        identity::kProductName,
        identity::kVersion,
        this_build_platform_keys(),
        {std::string(identity::kPackageName) + "-updater/" + identity::kVersion, inputs.ca_file,
         inputs.extra_ca_file},
        inputs.temp_folder,
        inputs.extraction_limit,
        inputs.hand_off,
        std::move(end_process),
    };
    auto updater = Updater::prepare(std::move(config));
    if (!updater) return {UpdateOutcome::preparation_failed, updater.error().message};

    auto release = updater->check();
    if (!release) return {UpdateOutcome::check_failed, release.error().message};
    if (!*release) return {UpdateOutcome::no_update, {}};

    auto package = updater->download(**release);
    if (!package) return {UpdateOutcome::download_failed, package.error().message};

    if (auto installed = updater->install(**release, *package); !installed) {
        return {UpdateOutcome::install_failed, installed.message()};
    }
    return {UpdateOutcome::installed, {}};
}

UpdateResult run_program_update(const ShellContext& shell, const UpdaterSettings& settings) {
    return run_update_flow(this_program_update_inputs(settings),
                           [shell] { shell->end_process_for_update(); });
}

}  // namespace ostrelka::update
