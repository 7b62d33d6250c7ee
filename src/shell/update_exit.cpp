// The end of the process once an installer has taken over from the update flow.
#include <cstdlib>
#include <ranges>

#include "shell/qt_shell.h"

namespace ostrelka::shell {

// Not the orderly exit: the event loop is not asked to end, so the window placement is not saved.
// The facilities let go of what would outlive the process, on the event-loop thread where their
// objects live, and the process ends with status 0 right after.
void QtShell::end_process_for_update() {
    gui_.run(0, [this] {
        for (const auto& facility : facilities_ | std::views::reverse) {
            facility->ending_at_once(*this);
        }
        return 0;
    });
    std::_Exit(EXIT_SUCCESS);
}

}  // namespace ostrelka::shell
