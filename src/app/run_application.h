// The program's one entry point: assembles the shell and gives the main thread to its event loop.
#pragma once

namespace ostrelka {

// Never returns: the process ends with the event loop's status, or with a non-zero status and a
// report on standard error when start-up or the setup sequence fails.
[[noreturn]] void run_application(int argc, char** argv);

}  // namespace ostrelka
