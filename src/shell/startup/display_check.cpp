#include "shell/startup/display_check.h"

#include <X11/Xlib.h>
#undef Status  // Xlib's macro would hide ours
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace ostrelka::shell {
namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool x11_reachable() {
    if (environment("DISPLAY").empty()) return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XCloseDisplay(display);
    return true;
}

// The compositor's socket: WAYLAND_DISPLAY names it, relative to XDG_RUNTIME_DIR unless absolute.
bool wayland_reachable() {
    if (!environment("WAYLAND_SOCKET").empty()) return true;  // an inherited, connected socket
    std::string name = environment("WAYLAND_DISPLAY");
    if (name.empty()) return false;
    if (name.front() != '/') {
        const auto runtime = environment("XDG_RUNTIME_DIR");
        if (runtime.empty()) return false;
        name = runtime + "/" + name;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.size() >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, name.data(), name.size());
    const int socket_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_fd < 0) return false;
    const bool connected =
        ::connect(socket_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(socket_fd);
    return connected;
}

std::string described(const char* variable) {
    const auto value = environment(variable);
    return std::string(variable) + (value.empty() ? " is not set" : "=" + value);
}

Error unreachable(std::string_view which, const std::string& details) {
    return Error{"the " + std::string(which) + " display cannot be opened (" + details + ")"};
}

}  // namespace

Expected<std::string> choose_display_platform() {
    const auto platforms = environment("QT_QPA_PLATFORM");
    // The first platform listed is the one Qt tries first; the others are its fallbacks.
    const std::string_view platform = std::string_view(platforms).substr(0, platforms.find(';'));
    if (platform.starts_with("xcb")) {
        if (!x11_reachable()) return unreachable("X11", described("DISPLAY"));
        return std::string();
    }
    if (platform.starts_with("wayland")) {
        if (!wayland_reachable()) return unreachable("Wayland", described("WAYLAND_DISPLAY"));
        return std::string();
    }
    if (!platform.empty()) return std::string();
    if (x11_reachable()) return std::string("xcb");
    if (wayland_reachable()) return std::string("wayland");
    if (environment("DISPLAY").empty() && environment("WAYLAND_DISPLAY").empty()) {
        return Error{"no display to show windows on (neither DISPLAY nor WAYLAND_DISPLAY is set)"};
    }
    return unreachable("desktop", described("DISPLAY") + ", " + described("WAYLAND_DISPLAY"));
}

}  // namespace ostrelka::shell
