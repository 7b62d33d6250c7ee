#include "windows_core/idle_ticks.h"

#include <gtest/gtest.h>

namespace ostrelka::windows_core {
namespace {

TEST(IdleTicks, SubtractsAcrossTheCountersWrapAround) {
    EXPECT_EQ(idle_seconds_from_ticks(95'000, 5'000), 90U);
    EXPECT_EQ(idle_seconds_from_ticks(5'000, 5'000), 0U);
    EXPECT_EQ(idle_seconds_from_ticks(89'000, 0xFFFF'FFFFU - 999), 90U);
    EXPECT_EQ(idle_seconds_from_ticks(0, 0xFFFF'FFFFU), 0U);
}

}  // namespace
}  // namespace ostrelka::windows_core
