// The bridge command `guncelle`: prepare, check, download and install, each failure reported as
// the command's rejection text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/expected.h"
#include "app/shell_context.h"
#include "app/updater_settings.h"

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

// The inputs of the running program: compiled-in settings, the temporary folder, xdg-open.
UpdateFlowInputs this_program_update_inputs();

// false: nothing newer. true: the installer was started and `end_process` called (in the program
// it does not return). A failure carries the rejection text, with its step's prefix.
Expected<bool> run_update_flow(const UpdateFlowInputs& inputs, std::function<void()> end_process);

// `guncelle` for the running program; call it on a worker of the asynchronous runtime.
Expected<bool> guncelle(const ShellContext& shell);

}  // namespace ostrelka::update
