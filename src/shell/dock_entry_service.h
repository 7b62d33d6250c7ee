// The application's entry on docks and task managers, told through the launcher-entry interface
// on the session bus (`com.canonical.Unity.LauncherEntry`): the largest badge count among the
// windows and the combined progress of the transfers under way.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "desktop/dock_entry.h"
#include "port/shell_context.h"
#include "shell/gui_thread.h"

namespace ostrelka::shell {

class DockEntryService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.Unity.LauncherEntry")

  public:
    // The one entry of the process, made on first use. Event-loop thread only; nothing before the
    // application object exists.
    static DockEntryService* instance();

    // This window's count; forgotten when the window is destroyed.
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

    desktop::DockEntry entry_;
    desktop::DockView published_;
    QElapsedTimer since_published_;
    QTimer pending_;  // a progress change waiting for its turn
    std::set<std::string> watched_windows_;
};

// A transfer counted on the dock while the answer lives; usable from any thread. Its reports reach
// the entry on the event loop, in order, and are dropped once the loop has ended.
std::unique_ptr<TransferProgress> start_dock_transfer(const GuiThread& gui);

}  // namespace ostrelka::shell
