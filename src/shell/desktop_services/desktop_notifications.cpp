#include "shell/desktop_services/desktop_notifications.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>
#include <QVariantMap>

#include <map>
#include <utility>
#include <vector>

#include "common/identity.h"
#include "shell/desktop_services/file_manager.h"

namespace ostrelka::shell {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kDefaultAction = QStringLiteral("default");
// Servers that show the default action as a button need a label for it.
const QString kShowFileLabel = QStringLiteral("Klasörde göster");
const QString kShowProgramLabel = QStringLiteral("Göster");
// Notifications whose action is still remembered; servers that never report a notification
// closed would otherwise make the list grow for ever.
constexpr std::size_t kRememberedNotices = 64;

QDBusMessage notifications_call(const QString& method) {
    return QDBusMessage::createMethodCall(kService, kPath, kService, method);
}

struct Notice {
    QString title;
    QString text;
    QString action_label;
    NoticeActivation on_activated;  // empty: no action
};

// The server's token is the X11 startup identifier or a Wayland activation token, for the display
// the server (like the program) runs on.
ActivationToken activation_for_this_display(const QString& token) {
    if (token.isEmpty()) return {};
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return {.startup_id = {}, .wayland_token = token.toStdString()};
    return {.startup_id = token.toStdString(), .wayland_token = {}};
}

// Servers that advertise "body-markup" read the body as markup; page text must stay text there,
// while servers without it would show escapes literally. So the body waits for the answer, and so
// does the action, which only servers with "actions" take.
class Notifier : public QObject {
    Q_OBJECT

  public:
    explicit Notifier(QObject* parent) : QObject(parent) {
        auto bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            known_ = true;
            return;
        }
        bus.connect(kService, kPath, kService, QStringLiteral("ActivationToken"), this,
                    SLOT(activation_token(uint, QString)));
        bus.connect(kService, kPath, kService, QStringLiteral("ActionInvoked"), this,
                    SLOT(action_invoked(uint, QString)));
        bus.connect(kService, kPath, kService, QStringLiteral("NotificationClosed"), this,
                    SLOT(closed(uint, uint)));
        auto* watcher =
            new QDBusPendingCallWatcher(bus.asyncCall(notifications_call("GetCapabilities")), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
            QDBusPendingReply<QStringList> reply = *watcher;
            if (!reply.isError()) {
                markup_ = reply.value().contains(QStringLiteral("body-markup"));
                actions_ = reply.value().contains(QStringLiteral("actions"));
            }
            known_ = true;
            watcher->deleteLater();
            for (auto& notice : std::exchange(waiting_, {})) send(notice);
        });
    }

    void notify(Notice notice) {
        if (!known_) {
            waiting_.push_back(std::move(notice));
            return;
        }
        send(notice);
    }

  private Q_SLOTS:
    // Sent just before ActionInvoked, for the same click.
    void activation_token(uint id, const QString& token) {
        if (actions_by_id_.contains(id)) tokens_[id] = token;
    }

    void action_invoked(uint id, const QString& action) {
        const auto found = actions_by_id_.find(id);
        if (found == actions_by_id_.end() || action != kDefaultAction) return;
        const auto token = tokens_.extract(id);
        found->second(activation_for_this_display(token ? token.mapped() : QString()));
    }

    void closed(uint id, uint /*reason*/) {
        actions_by_id_.erase(id);
        tokens_.erase(id);
    }

  private:
    void send(const Notice& notice) {
        QVariantMap hints;
        hints.insert(QStringLiteral("suppress-sound"), true);
        hints.insert(QStringLiteral("desktop-entry"), QString::fromLatin1(identity::kIdentifier));
        const bool with_action = actions_ && notice.on_activated;
        auto message = notifications_call(QStringLiteral("Notify"));
        message << QString::fromUtf8(identity::kProductName) << 0U << QString() << notice.title
                << (markup_ ? notice.text.toHtmlEscaped() : notice.text)
                << (with_action ? QStringList{kDefaultAction, notice.action_label} : QStringList())
                << hints << -1;
        auto bus = QDBusConnection::sessionBus();
        if (!with_action) {
            bus.send(message);  // the answer (an id) is of no use
            return;
        }
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, watcher, on_activated = notice.on_activated] {
                    QDBusPendingReply<uint> reply = *watcher;
                    if (!reply.isError()) remember(reply.value(), on_activated);
                    watcher->deleteLater();
                });
    }

    void remember(uint id, const NoticeActivation& on_activated) {
        actions_by_id_[id] = on_activated;
        if (actions_by_id_.size() > kRememberedNotices) {
            tokens_.erase(actions_by_id_.begin()->first);
            actions_by_id_.erase(actions_by_id_.begin());
        }
    }

    bool known_ = false;
    bool markup_ = false;
    bool actions_ = false;
    std::vector<Notice> waiting_;
    std::map<uint, NoticeActivation> actions_by_id_;  // by notification id
    std::map<uint, QString> tokens_;                  // of a click whose action is coming
};

void notify_on_event_loop(Notice notice) {
    static QPointer<Notifier> notifier;
    if (!notifier) notifier = new Notifier(QCoreApplication::instance());
    notifier->notify(std::move(notice));
}

void notify(Notice notice) {
    auto* application = QCoreApplication::instance();
    if (!application) return;
    if (QThread::currentThread() == application->thread()) {
        notify_on_event_loop(std::move(notice));
        return;
    }
    QMetaObject::invokeMethod(
        application, [notice = std::move(notice)] { notify_on_event_loop(notice); },
        Qt::QueuedConnection);
}

}  // namespace

void send_desktop_notification(const std::string& title, const std::string& text,
                               NoticeActivation on_activated) {
    notify({QString::fromStdString(title), QString::fromStdString(text), kShowProgramLabel,
            std::move(on_activated)});
}

void send_file_notification(const std::string& title, const std::string& text,
                            const std::string& path) {
    notify(
        {QString::fromStdString(title), QString::fromStdString(text), kShowFileLabel,
         [file = QString::fromStdString(path)](const ActivationToken&) { show_in_folder(file); }});
}

}  // namespace ostrelka::shell

#include "desktop_notifications.moc"
