#include "shell/desktop_services/file_manager.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

#include "shell/desktop_services/opener.h"

namespace ostrelka::shell {
namespace {

// Long enough for the bus to start a file manager that is not running yet.
constexpr int kShowItemsTimeoutMilliseconds = 10'000;

void open_folder(const QString& path) {
    (void)open_with_desktop_handler(QFileInfo(path).absolutePath().toStdString());
}

}  // namespace

void show_in_folder(const QString& path) {
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return open_folder(path);
    auto message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                  QStringLiteral("/org/freedesktop/FileManager1"),
                                                  QStringLiteral("org.freedesktop.FileManager1"),
                                                  QStringLiteral("ShowItems"));
    message << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(
        bus.asyncCall(message, kShowItemsTimeoutMilliseconds), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, path] {
        if (watcher->isError()) open_folder(path);
        watcher->deleteLater();
    });
}

}  // namespace ostrelka::shell
