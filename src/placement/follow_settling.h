// When following a window takes its state. A window manager reports one user action as several
// moves and resizes spread over several event-loop turns (maximizing passes through intermediate
// frames), so the state is taken once, a settle time after the first change not taken yet; the
// passing positions stay out of prev_x/prev_y. The caller tells the time.
#pragma once

#include <chrono>
#include <optional>

namespace ostrelka::placement {

class FollowSettling {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kSettleTime{150};

    enum class Change { moved, resized };

    struct Step {
        bool resized = false;                           // take the window's inner size now
        bool moved = false;                             // take the window's outer position now
        std::optional<std::chrono::milliseconds> wait;  // then call settle() again after this
    };

    // A move or resize at `now`. Answers how long to wait before calling settle(), or nothing when
    // a wait is already running: the change is taken at its end.
    std::optional<std::chrono::milliseconds> changed(Change change, Clock::time_point now);

    // The end of a wait. Once the settle time has passed, answers the changes to take and starts
    // afresh; before that it takes nothing and answers the time still to wait.
    Step settle(Clock::time_point now);

  private:
    std::optional<Clock::time_point> due_;
    bool resized_ = false;
    bool moved_ = false;
};

}  // namespace ostrelka::placement
