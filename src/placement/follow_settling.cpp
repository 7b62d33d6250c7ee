/*
 * Gathers moves and resizes into one pending wait: changed() starts it only when none is running,
 * and settle() hands over and clears the gathered flags once its end has passed.
 */
#include "placement/follow_settling.h"

#include <utility>

namespace ostrelka::placement {

std::optional<std::chrono::milliseconds> FollowSettling::changed(Change change,
                                                                 Clock::time_point now) {
    (change == Change::moved ? moved_ : resized_) = true;
    if (due_) return std::nullopt;
    due_ = now + kSettleTime;
    return kSettleTime;
}

FollowSettling::Step FollowSettling::settle(Clock::time_point now) {
    if (!due_) return {};
    Step step;
    if (now < *due_) {
        // Rounded up, so waiting this long never lands short of due_.
        step.wait = std::chrono::ceil<std::chrono::milliseconds>(*due_ - now);
        return step;
    }
    due_.reset();
    step.resized = std::exchange(resized_, false);
    step.moved = std::exchange(moved_, false);
    return step;
}

}  // namespace ostrelka::placement
