#include "menu/zoom.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace ostrelka::menu {

double stepped_zoom_factor(double current, double step) {
    double factor = std::round((current + step) * 10.0) / 10.0;  // std::round: halves away from 0
    return std::min(kLargestZoom, std::max(kSmallestZoom, factor));
}

void change_zoom(Yakinlik& yakinlik, ShellWindow& window, double step) {
    std::lock_guard lock(yakinlik.mutex);
    auto stored = yakinlik.factors.find(window.label());
    double current = stored == yakinlik.factors.end() ? kDefaultZoom : stored->second;
    double factor = stepped_zoom_factor(current, step);
    yakinlik.factors[window.label()] = factor;
    (void)window.set_zoom(factor);
}

void reset_zoom(Yakinlik& yakinlik, ShellWindow& window) {
    std::lock_guard lock(yakinlik.mutex);
    yakinlik.factors[window.label()] = kDefaultZoom;
    (void)window.set_zoom(kDefaultZoom);
}

}  // namespace ostrelka::menu
