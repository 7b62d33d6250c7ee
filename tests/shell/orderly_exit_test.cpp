// Session-end signals: the first ends the event loop with status 0 (the orderly exit follows), a
// second one before the exit is done ends the process at once. Each case runs in a child process
// of its own, since it takes the process's signals.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <csignal>
#include <cstdlib>

#include "shell/startup/orderly_exit.h"

namespace ostrelka::shell {
namespace {

constexpr int kLoopEndedWithZero = 7;

// Sends `signal_number` to itself `times` times, then runs the event loop; the process ends with
// kLoopEndedWithZero when the loop ended with status 0.
[[noreturn]] void signal_then_run_loop(int signal_number, int times) {
    int argc = 1;
    char name[] = "orderly_exit_test";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    new OrderlyExit(&application);
    for (int i = 0; i < times; ++i) std::raise(signal_number);
    std::exit(QCoreApplication::exec() == 0 ? kLoopEndedWithZero : EXIT_FAILURE);
}

TEST(OrderlyExitDeathTest, OneSessionEndSignalEndsTheEventLoopWithStatusZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int number : {SIGTERM, SIGHUP, SIGINT}) {
        EXPECT_EXIT(signal_then_run_loop(number, 1), testing::ExitedWithCode(kLoopEndedWithZero),
                    "")
            << number;
    }
}

TEST(OrderlyExitDeathTest, ASecondSignalEndsTheProcessAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(signal_then_run_loop(SIGTERM, 2), testing::KilledBySignal(SIGTERM), "");
    EXPECT_EXIT(signal_then_run_loop(SIGHUP, 2), testing::KilledBySignal(SIGHUP), "");
}

}  // namespace
}  // namespace ostrelka::shell
