// How a window comes back by itself: a page whose renderer ended is reloaded, but not for ever;
// a panel that could not be reached is tried again after a growing pause. Both end on the start
// page in its problem mode, whose address says what happened and where to go back to. The shell
// watches the page and carries these decisions out.
#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "web/load_failure.h"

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

// The start page saying `problem`, going back to `back_address` (any text; it is carried
// percent-encoded) and, with a pause, trying it again after that many seconds.
std::string problem_page_address(std::string_view problem, std::string_view back_address,
                                 std::chrono::seconds pause = {});

// Where the problem page at `address` goes back to; nothing when `address` is no problem page.
std::optional<std::string> problem_page_back_address(std::string_view address);

// The decisions for one window's page. Addresses are full URL texts.
class PageRecovery {
  public:
    using Clock = RendererEndLimit::Clock;

    // The renderer of the page showing `shown` ended abnormally. Nothing: the fresh page loads
    // `shown` again; else the address it loads instead, the page that says it stopped, which goes
    // back to what the window showed before any problem page.
    std::optional<std::string> renderer_ended(Clock::time_point now, const std::string& shown);

    // A load of `address` started; leaving the page that says it stopped is the user's reload.
    void load_started(std::string_view address);

    // A load of the panel page `address` ended, with `error` unless it succeeded. The problem page
    // to show when the panel could not be reached; nothing otherwise.
    std::optional<std::string> panel_load_ended(const std::string& address, bool succeeded,
                                                const LoadError& error);

  private:
    RendererEndLimit ends_;
    unsigned panel_failures_ = 0;
    bool showing_stopped_page_ = false;
};

}  // namespace ostrelka::web
