#include "shell/window/download_tracker.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QWebEngineDownloadRequest>
#include <QWebEngineView>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>

#include "shell/common/url_conversion.h"
#include "shell/page/web_page.h"
#include "shell/window/browser_window.h"
#include "web/download_tries.h"
#include "web/navigation_policy.h"

namespace ostrelka::shell {
namespace {

// The window an input event is for: the engine's view gets some of them only through the window's
// native window.
QWidget* top_level_widget(QObject* receiver) {
    if (auto* widget = qobject_cast<QWidget*>(receiver)) return widget->window();
    if (auto* native = qobject_cast<QWindow*>(receiver)) {
        for (auto* widget : QApplication::topLevelWidgets()) {
            if (widget->windowHandle() == native) return widget;
        }
    }
    return nullptr;
}

const BrowserWindow* owning_window(const QWebEnginePage* page) {
    const auto* view = page ? QWebEngineView::forPage(page) : nullptr;
    return view ? qobject_cast<const BrowserWindow*>(view->window()) : nullptr;
}

std::string destination_path(const QWebEngineDownloadRequest& request) {
    return QDir(request.downloadDirectory()).filePath(request.downloadFileName()).toStdString();
}

using DownloadRequest = QPointer<QWebEngineDownloadRequest>;
using Download = web::DownloadTries<DownloadRequest>::Download;

// Found again among the profile's children by its type, which takes its own meta-object.
class DownloadTracker : public QObject {
    Q_OBJECT
  public:
    DownloadTracker(QWebEngineProfile& profile, StartTransfer start_transfer)
        : QObject(&profile), start_transfer_(std::move(start_transfer)) {
        connect(&profile, &QWebEngineProfile::downloadRequested, this, &DownloadTracker::requested);
        // The user's clicks and keys are the gestures that let other content download again.
        QApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::KeyPress) {
            auto* window = top_level_widget(watched);
            if (window && !acted_.contains(window)) {
                acted_.insert(window);
                connect(window, &QObject::destroyed, this,
                        [this, window] { acted_.remove(window); });
            }
        }
        return false;
    }

    void end_unfinished() {
        for (const auto id : downloads_.running()) {
            const auto* download = downloads_.find(id);
            if (download && download->newest_try) download->newest_try->cancel();
            ended(id, false);
        }
    }

  private:
    void requested(QWebEngineDownloadRequest* request) {
        const auto id = request->id();
        auto* download = downloads_.find(id);
        if (!download) {
            if (!admitted(*request)) {
                request->cancel();
                return;
            }
            download = &downloads_.start(id, first_try(*request));
            download->progress = start_transfer_();
        }
        request->setDownloadDirectory(QString::fromStdString(download->directory));
        request->setDownloadFileName(QString::fromStdString(download->file_name));
        follow(id, request);
        request->accept();
    }

    // A download's first try: allowed to a panel page, and to other content once and then once
    // per gesture of the user in its window.
    bool admitted(const QWebEngineDownloadRequest& request) {
        auto* page = qobject_cast<WebPage*>(request.page());
        if (!page) return true;
        const auto* view = QWebEngineView::forPage(page);
        const bool gesture = view && acted_.remove(view->window());
        auto [earlier, added] = started_.try_emplace(page, 0U);
        if (added) {
            connect(page, &QObject::destroyed, this, [this, page] { started_.erase(page); });
        }
        if (!web::may_start_download({page->runs_panel_document(), gesture, earlier->second})) {
            return false;
        }
        ++earlier->second;
        return true;
    }

    static Download first_try(const QWebEngineDownloadRequest& request) {
        Download download;
        download.directory = request.downloadDirectory().toStdString();
        download.file_name = request.downloadFileName().toStdString();
        download.source = from_qurl(request.url());
        const auto* window = owning_window(request.page());
        if (!window || !window->download_handler().started) return download;
        // The suggested name is the page's own, before the engine made it unique in its folder or
        // took a "/" in it for a folder.
        const QFileInfo chosen(QString::fromStdString(window->download_handler().started(
            DownloadStart{download.source, destination_path(request),
                          request.suggestedFileName().toStdString()})));
        download.directory = chosen.absolutePath().toStdString();
        download.file_name = chosen.fileName().toStdString();
        // Kept by value: the window may close while its download runs.
        download.finished = window->download_handler().finished;
        return download;
    }

    void follow(quint32 id, QWebEngineDownloadRequest* request) {
        downloads_.find(id)->newest_try = request;
        // The download counts in the dock entry's progress while its newest try runs.
        const auto report = [this, id, request] {
            if (request->state() != QWebEngineDownloadRequest::DownloadInProgress) return;
            const auto* download = downloads_.find(id);
            if (!download || download->newest_try != request || !download->progress) return;
            const auto total = request->totalBytes();  // -1 while unknown
            download->progress->update(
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

    // However a download ends, its file is where its newest try put it.
    void ended(quint32 id, bool succeeded) {
        const auto* download = downloads_.find(id);
        if (!download) return;
        const auto path = download->newest_try
                              ? destination_path(*download->newest_try)
                              : QDir(QString::fromStdString(download->directory))
                                    .filePath(QString::fromStdString(download->file_name))
                                    .toStdString();
        downloads_.end(id, succeeded, path);
    }

    StartTransfer start_transfer_;
    web::DownloadTries<DownloadRequest> downloads_;
    QSet<QObject*> acted_;                        // windows the user acted in since their download
    std::map<const QObject*, unsigned> started_;  // downloads each page started
};

}  // namespace

void connect_downloads(QWebEngineProfile& profile, StartTransfer start_transfer) {
    new DownloadTracker(profile, std::move(start_transfer));
}

void end_unfinished_downloads(QWebEngineProfile& profile) {
    if (auto* tracker = profile.findChild<DownloadTracker*>()) tracker->end_unfinished();
}

}  // namespace ostrelka::shell

#include "download_tracker.moc"
