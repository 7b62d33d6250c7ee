// The configuration of a run, built once at start from what was compiled in.
#pragma once

#include "common/expected.h"
#include "update/updater_settings.h"

namespace ostrelka {

struct Configuration {
    update::UpdaterSettings updater;
};

// Builds the configuration on a thread of its own with an 8 MiB stack and waits for it: the stack
// is then the same on every platform and under any launcher, whose main thread may have a smaller
// one (Windows gives 1 MiB), and parsing the compiled-in addresses never depends on it. Fails when
// that thread cannot be made or the compiled-in values do not hold.
Expected<Configuration> build_configuration();

}  // namespace ostrelka
