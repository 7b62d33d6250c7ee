#include "update/update_flow.h"

#include <system_error>
#include <utility>

#include "app/identity.h"
#include "update/package_installer_handoff.h"
#include "update/platform_keys.h"
#include "update/updater.h"

namespace ostrelka::update {

UpdateFlowInputs this_program_update_inputs() {
    std::error_code error;
    auto temp_folder = std::filesystem::temp_directory_path(error);
    if (error) temp_folder = "/tmp";
    return {updater_settings(), std::nullopt, std::move(temp_folder), kDefaultExtractionLimit,
            hand_to_package_installer};
}

Expected<bool> run_update_flow(const UpdateFlowInputs& inputs, std::function<void()> end_process) {
    if (!inputs.settings) return inputs.settings.error();
    UpdaterConfig config{
        inputs.settings->endpoints,
        inputs.settings->public_key,
        identity::kProductName,
        identity::kVersion,
        this_build_platform_keys(),
        {std::string(identity::kPackageName) + "-updater/" + identity::kVersion, inputs.ca_file},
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
