#include "shell/startup/single_instance_guard.h"

#include <cstdlib>
#include <variant>

#include "shell/qt_shell.h"

namespace ostrelka::shell {

Status SingleInstanceGuard::start_before_gui(const std::vector<std::string>& arguments) {
    auto folder = links::instance_folder();
    if (!folder) return folder.error();
    if (auto kept = links::adopt_launcher_guard(*folder)) {
        guard_.emplace(std::move(*kept));
        return {};
    }
    auto claimed = links::claim_or_hand_off(*folder, arguments);
    if (!claimed) return claimed.error();
    // Nothing else of the program has started, so there is nothing more to clean up.
    if (std::holds_alternative<links::HandedOver>(*claimed)) std::exit(EXIT_SUCCESS);
    guard_.emplace(std::move(std::get<links::InstanceGuard>(*claimed)));
    return {};
}

Status SingleInstanceGuard::start(QtShell& shell) {
    shell.accept_later_launches(guard_->listening_socket());
    return {};
}

void SingleInstanceGuard::exiting(QtShell& shell) {
    shell.stop_accepting_later_launches();
    guard_.reset();  // closes and removes the socket before it lets go of the lock
}

// An installer has taken over: the new version must find the instance slot free.
void SingleInstanceGuard::ending_at_once(QtShell& shell) {
    exiting(shell);
}

}  // namespace ostrelka::shell
