#include "update/update_flow.h"

#include <cstdlib>
#include <system_error>
#include <utility>

#include "app/build_config.h"
#include "app/identity.h"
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

UpdateFlowInputs this_program_update_inputs() {
    std::error_code error;
    auto temp_folder = std::filesystem::temp_directory_path(error);
    if (error) temp_folder = "/tmp";
    return {updater_settings(),      std::nullopt,
            development_ca_file(),   std::move(temp_folder),
            kDefaultExtractionLimit, hand_to_package_installer};
}

Expected<bool> run_update_flow(const UpdateFlowInputs& inputs, std::function<void()> end_process) {
    if (!inputs.settings) return inputs.settings.error();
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
    if (!updater) return updater.error();

    auto release = updater->check();
    if (!release) return Error{"Güncelleme denetlenemedi: " + release.error().message};
    if (!*release) return false;

    auto package = updater->download(**release);
    if (!package) return Error{"Güncelleme indirilemedi: " + package.error().message};

    if (auto installed = updater->install(**release, *package); !installed) {
        return Error{"Güncelleme kurulamadı: " + installed.message()};
    }
    return true;
}

Expected<bool> guncelle(const ShellContext& shell) {
    return run_update_flow(this_program_update_inputs(),
                           [shell] { shell->end_process_for_update(); });
}

}  // namespace ostrelka::update
