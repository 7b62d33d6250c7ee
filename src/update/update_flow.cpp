#include "update/update_flow.h"

#include <system_error>
#include <utility>

#include "common/build_config.h"
#include "common/identity.h"
#include "common/user_cache_folder.h"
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
        const auto cache = user_cache_folder();
        if (!cache) return std::nullopt;
        return (*cache / build_config::kDevelopmentCaFile).string();
    }
}

}  // namespace

UpdateFlowInputs this_program_update_inputs(const ShellContext& shell,
                                            const UpdaterSettings& settings) {
    static InstallGate install_gate;
    std::error_code error;
    auto temp_folder = std::filesystem::temp_directory_path(error);
    if (error) temp_folder = "/tmp";
    auto package_manager = [shell](const std::filesystem::path& package) {
        return shell->install_package(package.string());
    };
    return {settings,
            std::nullopt,
            development_ca_file(),
            std::move(temp_folder),
            kDefaultExtractionLimit,
            [package_manager](const std::filesystem::path& package) {
                return install_or_hand_off(package, package_manager, hand_to_package_installer);
            },
            &install_gate,
            [shell] { return shell->start_transfer(); },
            [shell](const std::string& address) { return shell->proxy_for(address); }};
}

UpdateResult run_update_flow(const UpdateFlowInputs& inputs, std::function<void()> end_process,
                             std::function<bool()> restart) {
    const auto restarted = [&restart]() -> UpdateResult {
        if (restart()) return {UpdateOutcome::installed, {}};
        return {UpdateOutcome::restart_declined, {}};
    };
    // An earlier run installed a release whose restart the user declined: ask for it again.
    if (inputs.install_gate->installed()) return restarted();
    // Refused before any network step: whatever this run found, it could not install it.
    if (inputs.install_gate->busy()) return {UpdateOutcome::install_under_way, {}};
    if (!inputs.settings)
        return {UpdateOutcome::preparation_failed, inputs.settings.error().message};
    UpdaterConfig config{
        *inputs.settings,
        identity::kProductName,
        identity::kVersion,
        this_build_platform_keys(),
        {std::string(identity::kPackageName) + "-updater/" + identity::kVersion, inputs.ca_file,
         inputs.extra_ca_file, inputs.find_proxy},
        inputs.temp_folder,
        inputs.extraction_limit,
        kPackageLimit,
        inputs.hand_off,
        std::move(end_process),
    };
    auto updater = Updater::prepare(std::move(config));
    if (!updater) return {UpdateOutcome::preparation_failed, updater.error().message};

    auto release = updater->check();
    if (!release) return {UpdateOutcome::check_failed, release.error().message};
    if (!*release) return {UpdateOutcome::no_update, {}};

    auto transfer = inputs.start_transfer ? inputs.start_transfer() : nullptr;
    auto package = updater->download(
        **release, [&transfer](std::uint64_t received, std::optional<std::uint64_t> total) {
            if (transfer) transfer->update(received, total);
        });
    transfer.reset();  // the download has ended, whether the package is good or not
    if (!package) return {UpdateOutcome::download_failed, package.error().message};

    // Two runs may download at once; only the first to get here installs.
    if (!inputs.install_gate->try_enter()) return {UpdateOutcome::install_under_way, {}};
    auto installed = updater->install(**release, *package);
    if (!installed) {
        inputs.install_gate->leave();
        return {UpdateOutcome::install_failed, installed.error().message};
    }
    if (*installed == Installation::handed_over) return {UpdateOutcome::handed_to_installer, {}};
    // Installed: nothing reads the package any more, and the restart may end the process.
    package->discard();
    inputs.install_gate->mark_installed();
    return restarted();
}

UpdateResult run_program_update(const ShellContext& shell, const UpdaterSettings& settings) {
    return run_update_flow(
        this_program_update_inputs(shell, settings), [shell] { shell->end_process_for_update(); },
        [shell] { return shell->restart_for_update(); });
}

}  // namespace ostrelka::update
