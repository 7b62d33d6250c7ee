#include "placement/follow_settling.h"

#include <gtest/gtest.h>

namespace ostrelka::placement {
namespace {

using namespace std::chrono_literals;
using Change = FollowSettling::Change;

const FollowSettling::Clock::time_point t0{10s};

void expect_step(const FollowSettling::Step& step, bool resized, bool moved,
                 std::optional<std::chrono::milliseconds> wait) {
    EXPECT_EQ(step.resized, resized);
    EXPECT_EQ(step.moved, moved);
    EXPECT_EQ(step.wait, wait);
}

// Maximizing: a move and resizes over several turns, all taken once, 150 ms after the first.
TEST(FollowSettling, TakesABurstOfChangesOnceAfterTheFirstHasSettled) {
    FollowSettling settling;
    EXPECT_EQ(settling.changed(Change::moved, t0), 150ms);
    EXPECT_EQ(settling.changed(Change::resized, t0 + 40ms), std::nullopt);
    EXPECT_EQ(settling.changed(Change::moved, t0 + 149ms), std::nullopt);

    expect_step(settling.settle(t0 + 150ms), true, true, std::nullopt);
    expect_step(settling.settle(t0 + 151ms), false, false, std::nullopt);
}

TEST(FollowSettling, ASettleBeforeTimeTakesNothingAndWaitsTheRest) {
    FollowSettling settling;
    settling.changed(Change::resized, t0);
    expect_step(settling.settle(t0 + 100ms), false, false, 50ms);
    expect_step(settling.settle(t0 + 149'500us), false, false, 1ms);
    expect_step(settling.settle(t0 + 150ms), true, false, std::nullopt);
}

TEST(FollowSettling, AChangeAfterATakeStartsAFreshWait) {
    FollowSettling settling;
    settling.changed(Change::resized, t0);
    settling.settle(t0 + 150ms);

    EXPECT_EQ(settling.changed(Change::moved, t0 + 160ms), 150ms);
    expect_step(settling.settle(t0 + 300ms), false, false, 10ms);
    expect_step(settling.settle(t0 + 310ms), false, true, std::nullopt);
}

TEST(FollowSettling, NothingChangedNothingToTake) {
    FollowSettling settling;
    expect_step(settling.settle(t0), false, false, std::nullopt);
}

}  // namespace
}  // namespace ostrelka::placement
