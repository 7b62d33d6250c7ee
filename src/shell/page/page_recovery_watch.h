// Watches a window's page and carries out the recovery rules (web/page_recovery_rules.h): a page
// whose renderer ended abnormally gets a fresh page, and a panel page that could not be reached
// gives way to the program's own view, which tries the address again after a growing pause.
#pragma once

#include <QObject>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

#include <functional>

#include "web/page_recovery_rules.h"

namespace ostrelka::shell {

class PageRecoveryWatch : public QObject {
    Q_OBJECT
  public:
    // `renew_page` gives the window a fresh page in place of the one whose renderer ended.
    using PageRenewal = std::function<QWebEnginePage*()>;
    PageRecoveryWatch(QObject* window, PageRenewal renew_page);

    // Watches this page of the window from now on.
    void watch(QWebEnginePage* page);

  private:
    void renderer_ended(QWebEnginePage::RenderProcessTerminationStatus status);
    void loading_changed(const QWebEngineLoadingInfo& loading);
    void load_soon(const QUrl& address);

    PageRenewal renew_page_;
    QWebEnginePage* page_ = nullptr;
    web::PageRecovery recovery_;
};

}  // namespace ostrelka::shell
