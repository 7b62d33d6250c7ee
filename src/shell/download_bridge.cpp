#include "shell/download_bridge.h"

#include <QDir>
#include <QFileInfo>
#include <QWebEngineDownloadRequest>
#include <QWebEngineView>

#include <optional>

#include "shell/browser_window.h"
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

void start_download(QWebEngineDownloadRequest* request) {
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
