// The two shared states of a run, each behind its own mutex. No code holds both locks at once.
#pragma once

#include <atomic>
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

// Everything of a run that the shell keeps for the Parts and that outlives any single window.
struct SharedState {
    Yakinlik yakinlik;  // created first, as start-up does
    Hedef hedef;
    std::atomic<std::uint32_t> window_counter{1};  // "p-N" labels; never reused within a run
};

}  // namespace ostrelka
