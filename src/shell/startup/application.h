// Assembles the Qt side of the program and runs its event loop.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/expected.h"
#include "shell/common/lifecycle_hook.h"
#include "shell/page/bridge_endpoint.h"
#include "shell_interface/shell_context.h"

class QApplication;
class QWebEngineProfile;

namespace ostrelka::shell {

class QtShell;

using SetupSequence = std::function<Status(const ShellContext&)>;

class Application {
  public:
    Application(int argc, char** argv);
    ~Application();

    void register_lifecycle_hook(std::unique_ptr<LifecycleHook> hook);
    void install_dispatcher(BridgeDispatcher dispatcher);
    void install_setup(SetupSequence setup);

    // Creates the event loop and starts the lifecycle hooks in registration order.
    Status build();

    // Runs the event loop; the setup sequence runs once it is ready. A failed setup sequence ends
    // the loop with a non-zero status. Answers the exit status once everything is torn down.
    int run();

  private:
    Expected<QWebEngineProfile*> web_profile();
    void shut_down(bool orderly);

    int argc_;
    char** argv_;
    // For the update's restart, as they were at start: the executable's path and the arguments
    // (Qt takes its own out of argv).
    std::string executable_;
    std::vector<std::string> launch_arguments_;
    std::vector<std::unique_ptr<LifecycleHook>> lifecycle_hooks_;
    BridgeDispatcher dispatcher_;
    SetupSequence setup_;
    std::unique_ptr<QApplication> application_;
    QWebEngineProfile* profile_ = nullptr;
    std::shared_ptr<QtShell> shell_;
};

}  // namespace ostrelka::shell
