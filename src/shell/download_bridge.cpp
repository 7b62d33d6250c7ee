#include "shell/download_bridge.h"

#include <QDir>
#include <QFileInfo>
#include <QWebEngineDownloadRequest>
#include <QWebEngineView>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "shell/browser_window.h"
#include "shell/launcher_entry.h"
#include "shell/url_conversion.h"

namespace ostrelka::shell {
namespace {

const BrowserWindow* owning_window(const QWebEnginePage* page) {
    const auto* view = page ? QWebEngineView::forPage(page) : nullptr;
    return view ? qobject_cast<const BrowserWindow*>(view->window()) : nullptr;
}

std::string destination_path(const QWebEngineDownloadRequest& request) {
    return QDir(request.downloadDirectory()).filePath(request.downloadFileName()).toStdString();
}

// The download counts in the dock entry's progress while it runs, and no longer once it has ended,
// however it ended.
void show_on_dock(QWebEngineDownloadRequest* request) {
    const auto number = LauncherEntry::new_transfer_number();
    const auto report = [request, number] {
        if (request->state() != QWebEngineDownloadRequest::DownloadInProgress) return;
        const auto total = request->totalBytes();  // -1 while unknown
        if (auto* entry = LauncherEntry::instance()) {
            entry->set_transfer(
                number, static_cast<std::uint64_t>(std::max<qint64>(request->receivedBytes(), 0)),
                total > 0 ? std::optional(static_cast<std::uint64_t>(total)) : std::nullopt);
        }
    };
    const auto end = [number] {
        if (auto* entry = LauncherEntry::instance()) entry->end_transfer(number);
    };
    QObject::connect(request, &QWebEngineDownloadRequest::receivedBytesChanged, request, report);
    QObject::connect(request, &QWebEngineDownloadRequest::totalBytesChanged, request, report);
    QObject::connect(request, &QWebEngineDownloadRequest::isFinishedChanged, request,
                     [request, end] {
                         if (request->isFinished()) end();
                     });
    QObject::connect(request, &QObject::destroyed, end);  // ending twice is harmless
}

void start_download(QWebEngineDownloadRequest* request) {
    show_on_dock(request);
    const auto* window = owning_window(request->page());
    if (!window || !window->download_handler().started) {
        request->accept();
        return;
    }
    // The suggested name is the page's own, before the engine made it unique in its folder or took
    // a "/" in it for a folder.
    const auto source = from_qurl(request->url());
    const QFileInfo chosen(QString::fromStdString(window->download_handler().started(DownloadStart{
        source, destination_path(*request), request->suggestedFileName().toStdString()})));
    request->setDownloadDirectory(chosen.absolutePath());
    request->setDownloadFileName(chosen.fileName());

    // Kept by value: the window may close while its download runs.
    auto finished = window->download_handler().finished;
    QObject::connect(request, &QWebEngineDownloadRequest::isFinishedChanged, request,
                     [request, source, finished] {
                         if (!request->isFinished() || !finished) return;
                         finished(DownloadFinish{
                             source, destination_path(*request),
                             request->state() == QWebEngineDownloadRequest::DownloadCompleted});
                     });
    request->accept();
}

}  // namespace

void connect_downloads(QWebEngineProfile& profile) {
    QObject::connect(&profile, &QWebEngineProfile::downloadRequested, &profile, start_download);
}

}  // namespace ostrelka::shell
