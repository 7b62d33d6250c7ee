// The two shared states of a run, each behind its own mutex. No code holds both locks at once.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace ostrelka {

// The pending deep-link target: a serialized panel address. The newest writer wins; a take reads
// and clears in one locked step, so a target is delivered at most once.
class Hedef {
  public:
    void replace(std::string target) {
        std::lock_guard lock(mutex_);
        target_ = std::move(target);
    }
    std::optional<std::string> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(target_, std::nullopt);
    }

  private:
    std::mutex mutex_;
    std::optional<std::string> target_;
};

// Zoom memory: window label to zoom factor. Callers lock it for the whole read-compute-apply step.
struct Yakinlik {
    std::mutex mutex;
    std::map<std::string, double> factors;
};

// Lets something happen at most once per `pause`.
class Pace {
  public:
    explicit Pace(std::chrono::steady_clock::duration pause) : pause_(pause) {}
    // Whether it may happen at `now`; if so, the next time must wait a whole pause.
    bool admit(std::chrono::steady_clock::time_point now) {
        std::lock_guard lock(mutex_);
        if (last_ && now - *last_ < pause_) return false;
        last_ = now;
        return true;
    }

  private:
    std::mutex mutex_;
    std::chrono::steady_clock::duration pause_;
    std::optional<std::chrono::steady_clock::time_point> last_;
};

// Everything of a run that the shell keeps for the core and that outlives any single window.
struct SharedState {
    Yakinlik yakinlik;  // created first, as start-up does
    Hedef hedef;
    std::atomic<std::uint32_t> window_counter{1};  // "p-N" labels; never reused within a run
    // The sign-in rule's handoff of the profile page to the browser: a page that keeps going to
    // the sign-in host cannot flood the desktop with browser windows.
    Pace sign_in_handoff{std::chrono::seconds(10)};
};

}  // namespace ostrelka
