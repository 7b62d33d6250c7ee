#include "web/page_recovery.h"

#include <algorithm>

namespace ostrelka::web {
namespace {

constexpr std::chrono::seconds kFirstPause{2};
constexpr std::chrono::seconds kLongestPause{60};

}  // namespace

std::chrono::seconds panel_retry_pause(unsigned failures) {
    if (failures <= 1) return kFirstPause;
    // Doubling stops long before the shift could overflow.
    const unsigned doublings = std::min(failures - 1, 6U);
    return std::min(kFirstPause * (1 << doublings), kLongestPause);
}

bool RendererEndLimit::may_reload_after_end(Clock::time_point now) {
    while (!ends_.empty() && now - ends_.front() >= kWindow) ends_.pop_front();
    ends_.push_back(now);
    return ends_.size() < kEnds;
}

void RendererEndLimit::forget() {
    ends_.clear();
}

}  // namespace ostrelka::web
