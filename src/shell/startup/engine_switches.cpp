#include "shell/startup/engine_switches.h"

#include <cstdlib>

#include "common/build_config.h"
#include "shell/desktop_services/gnome_proxy_settings.h"
#include "web/engine_network_arguments.h"

namespace ostrelka::shell {
namespace {

constexpr char kEngineFlags[] = "QTWEBENGINE_CHROMIUM_FLAGS";

}  // namespace

EngineNetworkSwitches::EngineNetworkSwitches() {
    if (const char* value = std::getenv(kEngineFlags)) users_own_ = value;
    auto switches = web::engine_sign_in_arguments(build_config::kPanelHost);
    if (const auto gnome = gnome_proxy_settings()) {
        for (auto& proxy_switch : web::engine_proxy_arguments(*gnome)) {
            switches.push_back(std::move(proxy_switch));
        }
    }
    // The user's own switches come first: where a switch is given twice, the engine takes the
    // last, and the desktop's settings are what the updater follows too.
    std::string flags = users_own_.value_or("");
    for (const auto& engine_switch : switches) {
        if (!flags.empty()) flags += ' ';
        flags += engine_switch;
    }
    setenv(kEngineFlags, flags.c_str(), /*overwrite=*/1);
}

EngineNetworkSwitches::~EngineNetworkSwitches() {
    if (users_own_) {
        setenv(kEngineFlags, users_own_->c_str(), /*overwrite=*/1);
    } else {
        unsetenv(kEngineFlags);
    }
}

}  // namespace ostrelka::shell
