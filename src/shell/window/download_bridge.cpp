#include "shell/window/download_bridge.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineView>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>

#include "shell/common/url_conversion.h"
#include "shell/window/browser_window.h"

namespace ostrelka::shell {
namespace {

const BrowserWindow* owning_window(const QWebEnginePage* page) {
    const auto* view = page ? QWebEngineView::forPage(page) : nullptr;
    return view ? qobject_cast<const BrowserWindow*>(view->window()) : nullptr;
}

std::string destination_path(const QWebEngineDownloadRequest& request) {
    return QDir(request.downloadDirectory()).filePath(request.downloadFileName()).toStdString();
}

// One download across all of the engine's tries: a download whose connection drops is asked for
// again under the same id, with a new request object, and keeps its one name.
struct Download {
    std::unique_ptr<TransferProgress> progress;  // its part of the dock's progress
    QString directory;
    QString file_name;
    std::optional<url::Url> source;
    std::function<void(const DownloadFinish&)> finished;  // the window's handler; may be empty
    QPointer<QWebEngineDownloadRequest> request;          // the newest try
};

// Found again among the profile's children by its type, which takes its own meta-object.
class DownloadTracker : public QObject {
    Q_OBJECT
  public:
    DownloadTracker(QWebEngineProfile& profile, StartTransfer start_transfer)
        : QObject(&profile), start_transfer_(std::move(start_transfer)) {
        connect(&profile, &QWebEngineProfile::downloadRequested, this, &DownloadTracker::requested);
    }

    void end_unfinished() {
        while (!downloads_.empty()) {
            const auto id = downloads_.begin()->first;
            if (auto request = downloads_.begin()->second.request) request->cancel();
            ended(id, false);
        }
    }

  private:
    void requested(QWebEngineDownloadRequest* request) {
        const auto id = request->id();
        auto found = downloads_.find(id);
        if (found == downloads_.end()) {
            found = downloads_.emplace(id, first_try(*request)).first;
            found->second.progress = start_transfer_();
        }
        request->setDownloadDirectory(found->second.directory);
        request->setDownloadFileName(found->second.file_name);
        follow(id, request);
        request->accept();
    }

    static Download first_try(const QWebEngineDownloadRequest& request) {
        Download download;
        download.directory = request.downloadDirectory();
        download.file_name = request.downloadFileName();
        download.source = from_qurl(request.url());
        const auto* window = owning_window(request.page());
        if (!window || !window->download_handler().started) return download;
        // The suggested name is the page's own, before the engine made it unique in its folder or
        // took a "/" in it for a folder.
        const QFileInfo chosen(QString::fromStdString(window->download_handler().started(
            DownloadStart{download.source, destination_path(request),
                          request.suggestedFileName().toStdString()})));
        download.directory = chosen.absolutePath();
        download.file_name = chosen.fileName();
        // Kept by value: the window may close while its download runs.
        download.finished = window->download_handler().finished;
        return download;
    }

    void follow(quint32 id, QWebEngineDownloadRequest* request) {
        auto& download = downloads_.at(id);
        download.request = request;
        // The download counts in the dock entry's progress while its newest try runs.
        const auto report = [this, id, request] {
            if (request->state() != QWebEngineDownloadRequest::DownloadInProgress) return;
            const auto found = downloads_.find(id);
            if (found == downloads_.end() || found->second.request != request ||
                !found->second.progress) {
                return;
            }
            const auto total = request->totalBytes();  // -1 while unknown
            found->second.progress->update(
                static_cast<std::uint64_t>(std::max<qint64>(request->receivedBytes(), 0)),
                total > 0 ? std::optional(static_cast<std::uint64_t>(total)) : std::nullopt);
        };
        connect(request, &QWebEngineDownloadRequest::receivedBytesChanged, this, report);
        connect(request, &QWebEngineDownloadRequest::totalBytesChanged, this, report);
        connect(request, &QWebEngineDownloadRequest::stateChanged, this,
                [this, id, request](QWebEngineDownloadRequest::DownloadState state) {
                    switch (state) {
                        case QWebEngineDownloadRequest::DownloadInterrupted:
                            // The engine has given up its tries (or the disk is full): a failed
                            // download, whose partial data the cancel removes.
                            request->cancel();
                            return;
                        case QWebEngineDownloadRequest::DownloadCompleted:
                            return ended(id, true);
                        case QWebEngineDownloadRequest::DownloadCancelled:
                            return ended(id, false);
                        default:
                            return;
                    }
                });
    }

    // However a download ends, its progress leaves the dock and its window's handler hears of it:
    // a failed one's reserved name is removed there.
    void ended(quint32 id, bool succeeded) {
        const auto found = downloads_.find(id);
        if (found == downloads_.end()) return;
        auto download = std::move(found->second);
        downloads_.erase(found);
        download.progress.reset();
        if (!download.finished) return;
        const auto path = download.request
                              ? destination_path(*download.request)
                              : QDir(download.directory).filePath(download.file_name).toStdString();
        download.finished(DownloadFinish{download.source, path, succeeded});
    }

    StartTransfer start_transfer_;
    std::map<quint32, Download> downloads_;
};

}  // namespace

void connect_downloads(QWebEngineProfile& profile, StartTransfer start_transfer) {
    new DownloadTracker(profile, std::move(start_transfer));
}

void end_unfinished_downloads(QWebEngineProfile& profile) {
    if (auto* tracker = profile.findChild<DownloadTracker*>()) tracker->end_unfinished();
}

}  // namespace ostrelka::shell

#include "download_bridge.moc"
