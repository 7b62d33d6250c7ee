#include "shell/desktop_services/dock_entry_service.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>

#include <atomic>
#include <chrono>
#include <optional>
#include <set>

#include "common/identity.h"
#include "desktop_rules/dock_entry.h"

namespace ostrelka::shell {
namespace {

class DockEntryService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.Unity.LauncherEntry")

  public:
    // The one entry of the process. Event-loop thread only; nothing before the application
    // object exists.
    static DockEntryService* instance();

    void set_window_count(QObject& window, const std::string& label, std::uint32_t count);

    // Transfers by number (new_transfer_number); the first report starts one.
    static std::uint64_t new_transfer_number();
    void set_transfer(std::uint64_t transfer, std::uint64_t received,
                      std::optional<std::uint64_t> total);
    void end_transfer(std::uint64_t transfer);

  public Q_SLOTS:
    // A dock that starts after us asks for what we last published.
    Q_SCRIPTABLE QString Query(QVariantMap& properties) const;

  private:
    explicit DockEntryService(QObject* parent);

    void changed();
    void publish();

    desktop_rules::DockEntry entry_;
    desktop_rules::DockView published_;
    QElapsedTimer since_published_;
    QTimer pending_;  // a progress change waiting for its turn
    std::set<std::string> watched_windows_;
};

const QString kInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");
// Docks listen to the signal from any path; this one also answers Query.
const QString kPath = QStringLiteral("/com/dorvane/ostrelka/LauncherEntry");

QString application_uri() {
    return QStringLiteral("application://%1.desktop").arg(QLatin1String(identity::kIdentifier));
}

QVariantMap properties_of(const desktop_rules::DockView& view) {
    return {
        {QStringLiteral("count"), QVariant::fromValue(static_cast<qint64>(view.count))},
        {QStringLiteral("count-visible"), view.count_visible},
        {QStringLiteral("progress"), view.progress},
        {QStringLiteral("progress-visible"), view.progress_visible},
    };
}

DockEntryService* DockEntryService::instance() {
    static QPointer<DockEntryService> entry;
    auto* application = QCoreApplication::instance();
    if (!entry && application) entry = new DockEntryService(application);
    return entry;
}

DockEntryService::DockEntryService(QObject* parent) : QObject(parent) {
    pending_.setSingleShot(true);
    connect(&pending_, &QTimer::timeout, this, &DockEntryService::changed);
    since_published_.start();
    QDBusConnection::sessionBus().registerObject(kPath, this,
                                                 QDBusConnection::ExportScriptableSlots);
}

void DockEntryService::set_window_count(QObject& window, const std::string& label,
                                        std::uint32_t count) {
    if (watched_windows_.insert(label).second) {
        connect(&window, &QObject::destroyed, this, [this, label] {
            entry_.window_closed(label);
            watched_windows_.erase(label);
            changed();
        });
    }
    entry_.set_window_count(label, count);
    changed();
}

std::uint64_t DockEntryService::new_transfer_number() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

void DockEntryService::set_transfer(std::uint64_t transfer, std::uint64_t received,
                                    std::optional<std::uint64_t> total) {
    entry_.set_transfer(transfer, received, total);
    changed();
}

void DockEntryService::end_transfer(std::uint64_t transfer) {
    entry_.end_transfer(transfer);
    changed();
}

QString DockEntryService::Query(QVariantMap& properties) const {
    properties = properties_of(published_);
    return application_uri();
}

void DockEntryService::changed() {
    const auto delay = desktop_rules::publication_delay(
        published_, entry_.view(), std::chrono::milliseconds(since_published_.elapsed()));
    if (!delay) {
        pending_.stop();
        return;
    }
    if (delay->count() == 0) return publish();
    if (!pending_.isActive()) pending_.start(*delay);
}

void DockEntryService::publish() {
    pending_.stop();
    published_ = entry_.view();
    since_published_.restart();
    auto signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("Update"));
    signal << application_uri() << properties_of(published_);
    QDBusConnection::sessionBus().send(signal);
}

class DockTransfer final : public TransferProgress {
  public:
    explicit DockTransfer(const GuiThread& gui)
        : context_(gui.context()), number_(DockEntryService::new_transfer_number()) {
        post([number = number_](DockEntryService& entry) { entry.set_transfer(number, 0, {}); });
    }
    ~DockTransfer() override {
        post([number = number_](DockEntryService& entry) { entry.end_transfer(number); });
    }

    void update(std::uint64_t received, std::optional<std::uint64_t> total) override {
        post([number = number_, received, total](DockEntryService& entry) {
            entry.set_transfer(number, received, total);
        });
    }

  private:
    // The context lives as long as the process, so a late report is simply never run.
    template <class Work>
    void post(Work work) {
        QMetaObject::invokeMethod(
            context_,
            [work = std::move(work)] {
                if (auto* entry = DockEntryService::instance()) work(*entry);
            },
            Qt::QueuedConnection);
    }

    QObject* context_;
    std::uint64_t number_;
};

}  // namespace

void set_dock_window_count(QObject& window, const std::string& label, std::uint32_t count) {
    if (auto* entry = DockEntryService::instance()) entry->set_window_count(window, label, count);
}

std::unique_ptr<TransferProgress> start_dock_transfer(const GuiThread& gui) {
    return std::make_unique<DockTransfer>(gui);
}

}  // namespace ostrelka::shell

#include "dock_entry_service.moc"
