// Brings a window's page back by itself: a page whose renderer ended abnormally is reloaded (from
// the third end within a minute the window shows the program's own page with a reload button),
// and a panel page that could not be reached gives way to the program's own view, which tries the
// address again after a growing pause.
#pragma once

#include <QObject>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

#include <functional>

#include "web/page_recovery.h"

namespace ostrelka::shell {

class PageRecovery : public QObject {
    Q_OBJECT
  public:
    // `renew_page` gives the window a fresh page in place of the one whose renderer ended.
    using PageRenewal = std::function<QWebEnginePage*()>;
    PageRecovery(QObject* window, PageRenewal renew_page);

    // Watches this page of the window from now on.
    void watch(QWebEnginePage* page);

  private:
    void renderer_ended(QWebEnginePage::RenderProcessTerminationStatus status);
    void loading_changed(const QWebEngineLoadingInfo& loading);
    void load_soon(const QUrl& address);

    PageRenewal renew_page_;
    QWebEnginePage* page_ = nullptr;
    web::RendererEndLimit ends_;
    unsigned panel_failures_ = 0;
    bool showing_stopped_page_ = false;
};

}  // namespace ostrelka::shell
