// The Linux side of hand_to_package_installer: the desktop's default handler through xdg-open.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "update/package_installer_handoff.h"

extern char** environ;

namespace ostrelka::update {
namespace {

// xdg-open either hands the file over and exits, or runs the opener in its place; an answer it
// has not given by then means the installer is up.
constexpr auto kOpenerVerdictWait = std::chrono::seconds(3);

}  // namespace

Status hand_to_package_installer(const std::filesystem::path& package) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::string program = "xdg-open";
    std::string argument = package.string();
    char* arguments[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    const int started = posix_spawnp(&child, "xdg-open", nullptr, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    if (started != 0)
        return Error{"xdg-open could not be started: " + std::string(std::strerror(started))};

    const auto deadline = std::chrono::steady_clock::now() + kOpenerVerdictWait;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
            if (WIFEXITED(status)) {
                return Error{"xdg-open could not open the installer (exit status " +
                             std::to_string(WEXITSTATUS(status)) + ")"};
            }
            return Error{"xdg-open ended abnormally"};
        }
        if (done < 0) return {};  // reaped elsewhere: nothing more to learn
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
}

}  // namespace ostrelka::update
