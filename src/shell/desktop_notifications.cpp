#include "shell/desktop_notifications.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QThread>
#include <QVariantMap>

#include <utility>
#include <vector>

#include "common/identity.h"

namespace ostrelka::shell {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

QDBusMessage notifications_call(const QString& method) {
    return QDBusMessage::createMethodCall(kService, kPath, kService, method);
}

// Servers that advertise "body-markup" read the body as markup; page text must stay text there,
// while servers without it would show escapes literally. So the body waits for the answer.
class Notifier : public QObject {
  public:
    explicit Notifier(QObject* parent) : QObject(parent) {
        auto bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            markup_ = Markup::unsupported;
            return;
        }
        auto* watcher =
            new QDBusPendingCallWatcher(bus.asyncCall(notifications_call("GetCapabilities")), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
            QDBusPendingReply<QStringList> reply = *watcher;
            markup_ = !reply.isError() && reply.value().contains(QStringLiteral("body-markup"))
                          ? Markup::supported
                          : Markup::unsupported;
            watcher->deleteLater();
            for (auto& [title, text] : std::exchange(waiting_, {})) send(title, text);
        });
    }

    void notify(QString title, QString text) {
        if (markup_ == Markup::unknown) {
            waiting_.emplace_back(std::move(title), std::move(text));
            return;
        }
        send(title, text);
    }

  private:
    enum class Markup { unknown, supported, unsupported };

    void send(const QString& title, const QString& text) {
        QVariantMap hints;
        hints.insert(QStringLiteral("suppress-sound"), true);
        hints.insert(QStringLiteral("desktop-entry"), QString::fromLatin1(identity::kIdentifier));
        auto message = notifications_call(QStringLiteral("Notify"));
        message << QString::fromUtf8(identity::kProductName) << 0U << QString() << title
                << (markup_ == Markup::supported ? text.toHtmlEscaped() : text) << QStringList()
                << hints << -1;
        QDBusConnection::sessionBus().send(message);  // the answer (an id) is of no use
    }

    Markup markup_ = Markup::unknown;
    std::vector<std::pair<QString, QString>> waiting_;
};

void notify_on_event_loop(const QString& title, const QString& text) {
    static QPointer<Notifier> notifier;
    if (!notifier) notifier = new Notifier(QCoreApplication::instance());
    notifier->notify(title, text);
}

}  // namespace

void send_desktop_notification(const std::string& title, const std::string& text) {
    auto* application = QCoreApplication::instance();
    if (!application) return;
    auto summary = QString::fromStdString(title);
    auto body = QString::fromStdString(text);
    if (QThread::currentThread() == application->thread()) {
        notify_on_event_loop(summary, body);
        return;
    }
    QMetaObject::invokeMethod(
        application, [summary, body] { notify_on_event_loop(summary, body); },
        Qt::QueuedConnection);
}

}  // namespace ostrelka::shell
