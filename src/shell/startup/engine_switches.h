// The web engine's network switches for its start: the desktop's GNOME proxy settings, which the
// engine does not read itself, and integrated sign-in for the panel host.
#pragma once

#include <optional>
#include <string>

namespace ostrelka::shell {

// Adds the switches to QTWEBENGINE_CHROMIUM_FLAGS (after the user's own) while it lives, for the
// engine to read as it starts; the programs this one starts later get the user's value again.
class EngineNetworkSwitches {
  public:
    EngineNetworkSwitches();
    ~EngineNetworkSwitches();
    EngineNetworkSwitches(const EngineNetworkSwitches&) = delete;
    EngineNetworkSwitches& operator=(const EngineNetworkSwitches&) = delete;

  private:
    std::optional<std::string> users_own_;
};

}  // namespace ostrelka::shell
