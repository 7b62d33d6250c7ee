#include "shell/startup/program_restart.h"

#include <signal.h>
#include <spawn.h>

#include <cstring>
#include <filesystem>
#include <system_error>

extern char** environ;

namespace ostrelka::shell {

std::string own_executable() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

Status start_detached(const std::string& executable, const std::vector<std::string>& arguments) {
    if (executable.empty()) return Error{"the program's own path is unknown"};
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (auto& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The single-instance lock, sockets and the web engine's pipes must not live on in the child.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Nothing this process blocked or ignored (the web engine sets some) carries over.
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    const int started =
        ::posix_spawn(&child, executable.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return Error{executable + ": " + std::strerror(started)};
    return {};
}

}  // namespace ostrelka::shell
