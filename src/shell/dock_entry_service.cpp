#include "shell/dock_entry_service.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QPointer>

#include <atomic>
#include <chrono>

#include "common/identity.h"

namespace ostrelka::shell {
namespace {

const QString kInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");
// Docks listen to the signal from any path; this one also answers Query.
const QString kPath = QStringLiteral("/com/dorvane/ostrelka/LauncherEntry");

QString application_uri() {
    return QStringLiteral("application://%1.desktop").arg(QLatin1String(identity::kIdentifier));
}

QVariantMap properties_of(const desktop::DockView& view) {
    return {
        {QStringLiteral("count"), QVariant::fromValue(static_cast<qint64>(view.count))},
        {QStringLiteral("count-visible"), view.count_visible},
        {QStringLiteral("progress"), view.progress},
        {QStringLiteral("progress-visible"), view.progress_visible},
    };
}

}  // namespace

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
    const auto delay = desktop::publication_delay(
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

namespace {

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

std::unique_ptr<TransferProgress> start_dock_transfer(const GuiThread& gui) {
    return std::make_unique<DockTransfer>(gui);
}

}  // namespace ostrelka::shell
