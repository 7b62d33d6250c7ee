// The self-update a page asks for: prepare, check, download and install, with one outcome.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/expected.h"
#include "shell_interface/shell_context.h"
#include "update/package_installer_handoff.h"
#include "update/updater_settings.h"

namespace ostrelka::update {

// One installation at a time: the package manager queues installations anyway, and a second one
// would ask the user to authenticate again for the same release. Never left after a success: the
// installed release waits for the restart, which a user who stayed on a page can be asked for
// again.
class InstallGate {
  public:
    bool busy() const { return busy_.load(); }
    bool try_enter() { return !busy_.exchange(true); }
    void leave() { busy_.store(false); }
    void mark_installed() { installed_.store(true); }
    bool installed() const { return installed_.load(); }

  private:
    std::atomic<bool> busy_{false};
    std::atomic<bool> installed_{false};
};

// What one run gathers before it starts. Tests replace the parts that reach the outside world.
struct UpdateFlowInputs {
    Expected<UpdaterSettings> settings;
    std::optional<std::string> ca_file;        // none: the system's trust store
    std::optional<std::string> extra_ca_file;  // trusted besides the store (development builds)
    std::filesystem::path temp_folder;
    std::uintmax_t extraction_limit;
    std::function<Expected<Installation>(const std::filesystem::path& package)> hand_off;
    InstallGate* install_gate;  // shared by every run of one process
    // Shows the package download's progress (the program's dock entry) until it is destroyed.
    std::function<std::unique_ptr<TransferProgress>()> start_transfer = {};
    // The desktop's proxy for each address the run fetches (HttpOptions::find_proxy).
    ProxyFinder find_proxy = {};
};

// The inputs of the running program: the run's settings, the temporary folder, the system's
// package manager with the desktop's default handler behind it, the process's one gate.
UpdateFlowInputs this_program_update_inputs(const ShellContext& shell,
                                            const UpdaterSettings& settings);

enum class UpdateOutcome {
    no_update,            // nothing newer
    installed,            // the package manager installed it (in this run or an earlier one) and
                          // `restart` goes ahead
    restart_declined,     // installed, but a user stayed on a page: this version runs on
    handed_to_installer,  // the desktop's installer has it and `end_process` was called
    install_under_way,    // another run is installing: this one did nothing
    preparation_failed,   // the settings cannot make an updater
    check_failed,
    download_failed,  // including a signature that does not hold
    install_failed,
};

struct UpdateResult {
    UpdateOutcome outcome;
    std::string failure;  // what went wrong, for the failed outcomes
};

// In the program `end_process` does not return, so `handed_to_installer` is never answered there;
// `restart` answers whether the restart goes ahead (the process ends soon after) or a user stayed.
UpdateResult run_update_flow(const UpdateFlowInputs& inputs, std::function<void()> end_process,
                             std::function<bool()> restart);

// The update for the running program; call it on a worker of the asynchronous runtime.
UpdateResult run_program_update(const ShellContext& shell, const UpdaterSettings& settings);

}  // namespace ostrelka::update
