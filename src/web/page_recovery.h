// How a window comes back by itself: a page whose renderer ended is reloaded, but not for ever;
// a panel that could not be reached is tried again after a growing pause.
#pragma once

#include <chrono>
#include <deque>

namespace ostrelka::web {

// The pause before the next try after `failures` failed loads in a row: 2, 4, 8, … up to 60 s.
std::chrono::seconds panel_retry_pause(unsigned failures);

// A page that ends its renderer on every load must not be reloaded in a loop: from the third end
// within a minute the window shows the program's own page until the user asks for a reload.
class RendererEndLimit {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr unsigned kEnds = 3;
    static constexpr std::chrono::minutes kWindow{1};

    // Records an end; true while the page may be reloaded by itself.
    bool may_reload_after_end(Clock::time_point now);
    // The user asked for a reload: the count starts again.
    void forget();

  private:
    std::deque<Clock::time_point> ends_;
};

}  // namespace ostrelka::web
