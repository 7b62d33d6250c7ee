#include "shell/desktop_services/package_kit.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QObject>
#include <QStringList>

#include <optional>

namespace ostrelka::shell {
namespace {

const QString kService = QStringLiteral("org.freedesktop.PackageKit");
const QString kTransactionInterface = QStringLiteral("org.freedesktop.PackageKit.Transaction");

// The transaction's exit values that need words of their own.
constexpr uint kExitSuccess = 1;
constexpr uint kExitCancelled = 3;

// No distribution key signs our package: the update's own signature has proven where it comes
// from. The only-trusted flag would make PackageKit refuse it as unsigned.
constexpr qulonglong kNoTransactionFlags = 0;

// The user may take any time to authenticate; the reply itself comes at once.
constexpr int kNoReplyTimeout = 0x7fffffff;

bool package_kit_absent(const QDBusMessage& reply) {
    const QString name = reply.errorName();
    return name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
           name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
           name == QLatin1String("org.freedesktop.DBus.Error.Disconnected") ||
           name.startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn."));
}

PackageInstallAnswer failed(const QString& description) {
    return {PackageInstallAnswer::Result::failed, description.toStdString()};
}

QDBusMessage transaction_call(const QString& transaction, const QString& method) {
    return QDBusMessage::createMethodCall(kService, transaction, kTransactionInterface, method);
}

}  // namespace

// Collects how one transaction ended. Lives on the waiting worker's thread, where the bus's
// signals are delivered to it.
class PackageKitTransactionEnd : public QObject {
    Q_OBJECT

  public:
    std::optional<uint> exit;
    QString error_details;
    bool service_gone = false;

    bool ended() const { return exit.has_value() || service_gone; }

  public slots:
    void error_code(uint /*code*/, const QString& details) { error_details = details; }
    void finished(uint exit_value, uint /*runtime*/) {
        exit = exit_value;
        emit end();
    }
    void lost_service() {
        service_gone = true;
        emit end();
    }

  signals:
    void end();
};

PackageInstallAnswer install_with_package_kit(const std::string& package_path) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return {};

    const QDBusMessage created = bus.call(
        QDBusMessage::createMethodCall(kService, QStringLiteral("/org/freedesktop/PackageKit"),
                                       kService, QStringLiteral("CreateTransaction")));
    if (created.type() != QDBusMessage::ReplyMessage) {
        if (package_kit_absent(created)) return {};
        return failed(created.errorMessage());
    }
    const QString transaction = created.arguments().value(0).value<QDBusObjectPath>().path();
    if (transaction.isEmpty()) return failed(QStringLiteral("PackageKit gave no transaction"));

    // Listening starts before the installation does, so that no signal of it can be missed.
    PackageKitTransactionEnd end;
    QEventLoop loop;
    QObject::connect(&end, &PackageKitTransactionEnd::end, &loop, &QEventLoop::quit);
    bus.connect(kService, transaction, kTransactionInterface, QStringLiteral("ErrorCode"), &end,
                SLOT(error_code(uint, QString)));
    bus.connect(kService, transaction, kTransactionInterface, QStringLiteral("Finished"), &end,
                SLOT(finished(uint, uint)));
    QDBusServiceWatcher watcher(kService, bus, QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, &end,
                     &PackageKitTransactionEnd::lost_service);
    const auto stop_listening = [&] {
        bus.disconnect(kService, transaction, kTransactionInterface, QStringLiteral("ErrorCode"),
                       &end, SLOT(error_code(uint, QString)));
        bus.disconnect(kService, transaction, kTransactionInterface, QStringLiteral("Finished"),
                       &end, SLOT(finished(uint, uint)));
    };

    // Interactive: PackageKit lets the desktop's authentication agent ask the user.
    QDBusMessage hints = transaction_call(transaction, QStringLiteral("SetHints"));
    hints << QStringList{QStringLiteral("interactive=true"), QStringLiteral("background=false")};
    (void)bus.call(hints);  // a preference only: without it PackageKit still installs

    QDBusMessage install = transaction_call(transaction, QStringLiteral("InstallFiles"));
    install << QVariant::fromValue(kNoTransactionFlags)
            << QStringList{QString::fromStdString(package_path)};
    const QDBusMessage started = bus.call(install, QDBus::Block, kNoReplyTimeout);
    if (started.type() != QDBusMessage::ReplyMessage) {
        stop_listening();
        return failed(started.errorMessage());
    }
    loop.processEvents();  // signals that came while the call was answered
    if (!end.ended()) loop.exec();
    stop_listening();

    if (end.exit == kExitSuccess) return {PackageInstallAnswer::Result::installed, {}};
    if (!end.error_details.isEmpty()) return failed(end.error_details);
    if (end.service_gone) {
        return failed(
            QStringLiteral("PackageKit left the system bus before the installation ended"));
    }
    if (end.exit == kExitCancelled) return failed(QStringLiteral("the installation was cancelled"));
    return failed(QStringLiteral("the installation failed (PackageKit exit value %1)")
                      .arg(end.exit.value_or(0)));
}

}  // namespace ostrelka::shell

#include "package_kit.moc"
