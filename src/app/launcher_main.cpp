// What `ostrelka` runs first. It links nothing but the single-instance guard, so a later launch
// hands its command line to the running instance and ends in milliseconds, never loading the web
// engine. The first instance execs the program proper, which keeps the lock and the socket.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "linux_system/instance_folder.h"
#include "linux_system/instance_guard.h"

namespace {

namespace fs = std::filesystem;

// Beside the launcher in a build tree; where the installation puts it otherwise. Never a path
// relative to the working directory, which could start someone else's program.
fs::path program_path() {
    std::error_code error;
    const auto folder = fs::read_symlink("/proc/self/exe", error).parent_path();
    if (error || !folder.is_absolute()) return OSTRELKA_INSTALLED_PROGRAM;
    const auto beside = folder / "ostrelka-shell";
    if (::access(beside.c_str(), X_OK) == 0) return beside;
    return (folder / OSTRELKA_PROGRAM_FROM_BINDIR).lexically_normal();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace ostrelka::links;
    std::optional<InstanceGuard> guard;  // kept open until the exec
    if (auto folder = instance_folder()) {
        auto claimed = claim_or_hand_off(*folder, std::vector<std::string>(argv, argv + argc));
        if (claimed && std::holds_alternative<HandedOver>(*claimed)) return EXIT_SUCCESS;
        if (claimed) {
            guard.emplace(std::move(std::get<InstanceGuard>(*claimed)));
            if (!guard->keep_across_exec()) guard.reset();
        }
    }
    // Whatever failed above, the program proper claims the instance itself and reports why not.
    const auto program = program_path();
    ::execv(program.c_str(), argv);
    std::fprintf(stderr, "Ostrelka başlatılamadı: %s: %s\n", program.c_str(), std::strerror(errno));
    return EXIT_FAILURE;
}
