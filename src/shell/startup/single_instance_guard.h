// The single-instance guard: a later launch hands its command line to the running instance and
// ends before anything else starts; the first instance keeps the lock and the socket on which the
// shell reads such launches until exit.
#pragma once

#include <optional>

#include "linux_system/instance_folder.h"
#include "linux_system/instance_guard.h"
#include "shell/common/lifecycle_hook.h"

namespace ostrelka::shell {

class SingleInstanceGuard final : public LifecycleHook {
  public:
    Status start_before_gui(const std::vector<std::string>& arguments) override;
    Status start(QtShell& shell) override;
    void exiting(QtShell& shell) override;
    void ending_at_once(QtShell& shell) override;

  private:
    std::optional<links::InstanceGuard> guard_;
};

}  // namespace ostrelka::shell
