#include "shell/desktop_services/desktop_idle_time.h"

#include <QGuiApplication>

#include <chrono>

// Before Xlib, whose macros (Status, None) would reach into them.
#include "desktop_rules/idle_sources.h"
#include "shell/desktop_services/idle_services.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace ostrelka::shell {

std::optional<std::uint32_t> desktop_idle_milliseconds() {
    return desktop_rules::first_idle_answer(
        [](desktop_rules::IdleSource source,
           std::chrono::milliseconds limit) -> std::optional<std::uint64_t> {
            switch (source) {
                case desktop_rules::IdleSource::gnome_idle_monitor:
                    return gnome_idle_milliseconds(limit);
                case desktop_rules::IdleSource::session_screen_saver:
                    return screen_saver_idle_milliseconds(limit);
                case desktop_rules::IdleSource::x11_screen_saver:
                    return x11_idle_milliseconds();  // the X server answers at once
            }
            return std::nullopt;
        });
}

std::optional<std::uint32_t> x11_idle_milliseconds() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return std::nullopt;
    int event_base = 0;
    int error_base = 0;
    if (!XScreenSaverQueryExtension(display, &event_base, &error_base)) return std::nullopt;
    const std::unique_ptr<XScreenSaverInfo, int (*)(void*)> info(XScreenSaverAllocInfo(), XFree);
    if (!info || !XScreenSaverQueryInfo(display, DefaultRootWindow(display), info.get())) {
        return std::nullopt;
    }
    constexpr unsigned long kMax = std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(std::min(info->idle, kMax));
}

}  // namespace ostrelka::shell
