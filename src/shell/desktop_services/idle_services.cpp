#include "shell/desktop_services/idle_services.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

namespace ostrelka::shell {
namespace {

// One call that blocks for at most `limit`: an absent service answers at once with an error from
// the bus, a hung one is given up when the limit passes. Only an unsigned number is an answer.
std::optional<std::uint64_t> ask(const QString& service, const QString& path,
                                 const QString& interface, const QString& method,
                                 std::chrono::milliseconds limit) {
    const auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::nullopt;
    const auto reply = bus.call(QDBusMessage::createMethodCall(service, path, interface, method),
                                QDBus::Block, static_cast<int>(limit.count()));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) {
        return std::nullopt;
    }
    const auto answer = reply.arguments().front();
    switch (answer.typeId()) {
        case QMetaType::ULongLong:
            return answer.toULongLong();
        case QMetaType::UInt:
            return answer.toUInt();
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<std::uint64_t> gnome_idle_milliseconds(std::chrono::milliseconds limit) {
    return ask(QStringLiteral("org.gnome.Mutter.IdleMonitor"),
               QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
               QStringLiteral("org.gnome.Mutter.IdleMonitor"), QStringLiteral("GetIdletime"),
               limit);
}

std::optional<std::uint64_t> screen_saver_idle_milliseconds(std::chrono::milliseconds limit) {
    return ask(QStringLiteral("org.freedesktop.ScreenSaver"),
               QStringLiteral("/org/freedesktop/ScreenSaver"),
               QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("GetSessionIdleTime"),
               limit);
}

}  // namespace ostrelka::shell
