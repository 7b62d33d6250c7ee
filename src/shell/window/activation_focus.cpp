#include "shell/window/activation_focus.h"

#include <QGuiApplication>

#include <string>

// Before Xlib, whose macros (Status, None) would reach into them.
#include "links/activation.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace ostrelka::shell {
namespace {

constexpr long kFromAnApplication = 1;  // _NET_ACTIVE_WINDOW's source indication

XEvent client_message(Display* display, Window window, const char* type, int format) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, type, False);
    event.xclient.format = format;
    return event;
}

// Startup-notification messages go to the root window in pieces of 20 bytes, the first as
// _NET_STARTUP_INFO_BEGIN, the text ending with a 0x00 byte.
void send_startup_message(Display* display, Window window, const std::string& message) {
    constexpr std::size_t kPiece = 20;
    const std::string text = message + '\0';
    for (std::size_t at = 0; at < text.size(); at += kPiece) {
        auto event = client_message(display, window,
                                    at == 0 ? "_NET_STARTUP_INFO_BEGIN" : "_NET_STARTUP_INFO", 8);
        static_assert(sizeof(event.xclient.data.b) == kPiece);
        text.copy(event.xclient.data.b, kPiece, at);
        XSendEvent(display, DefaultRootWindow(display), False, PropertyChangeMask, &event);
    }
}

// False when the program is not an X11 client.
bool focus_on_x11(QWidget& window, const std::string& startup_id) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return false;
    const auto id = static_cast<Window>(window.winId());
    XChangeProperty(display, id, XInternAtom(display, "_NET_STARTUP_ID", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(startup_id.data()),
                    static_cast<int>(startup_id.size()));
    // The click that started the launch came after whatever the user last did elsewhere, so its
    // time lets the request through where the time of our own last event would not.
    if (const auto time = links::startup_id_time(startup_id); time != 0) {
        auto request = client_message(display, id, "_NET_ACTIVE_WINDOW", 32);
        request.xclient.data.l[0] = kFromAnApplication;
        request.xclient.data.l[1] = static_cast<long>(time);
        XSendEvent(display, DefaultRootWindow(display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &request);
    } else {
        window.activateWindow();
    }
    send_startup_message(display, id, "remove: ID=" + startup_id);  // the busy cursor stops
    XFlush(display);
    return true;
}

}  // namespace

void focus_with_activation(QWidget& window, const ActivationToken& activation) {
    window.raise();
    if (!activation.startup_id.empty() && focus_on_x11(window, activation.startup_id)) return;
    // Qt's Wayland plugin hands this variable's token to the compositor with the next activation
    // request, and then clears it.
    if (!activation.wayland_token.empty() &&
        QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        qputenv(links::kWaylandTokenVariable, QByteArray::fromStdString(activation.wayland_token));
    }
    window.activateWindow();
}

}  // namespace ostrelka::shell
