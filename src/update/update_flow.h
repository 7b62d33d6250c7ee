// The self-update a page asks for: prepare, check, download and install, with one outcome.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "common/expected.h"
#include "port/shell_context.h"
#include "update/updater_settings.h"

namespace ostrelka::update {

// What one run gathers before it starts. Tests replace the parts that reach the outside world.
struct UpdateFlowInputs {
    Expected<UpdaterSettings> settings;
    std::optional<std::string> ca_file;        // none: the system's trust store
    std::optional<std::string> extra_ca_file;  // trusted besides the store (development builds)
    std::filesystem::path temp_folder;
    std::uintmax_t extraction_limit;
    std::function<Status(const std::filesystem::path& package)> hand_off;
};

// The inputs of the running program: the run's settings, the temporary folder, the package
// installer.
UpdateFlowInputs this_program_update_inputs(const UpdaterSettings& settings);

enum class UpdateOutcome {
    no_update,           // nothing newer
    installed,           // the installer was started and `end_process` called
    preparation_failed,  // the settings cannot make an updater
    check_failed,
    download_failed,  // including a signature that does not hold
    install_failed,
};

struct UpdateResult {
    UpdateOutcome outcome;
    std::string failure;  // what went wrong, for the failed outcomes
};

// In the program `end_process` does not return, so `installed` is never answered there.
UpdateResult run_update_flow(const UpdateFlowInputs& inputs, std::function<void()> end_process);

// The update for the running program; call it on a worker of the asynchronous runtime.
UpdateResult run_program_update(const ShellContext& shell, const UpdaterSettings& settings);

}  // namespace ostrelka::update
