#include "shell/page/page_recovery_watch.h"

#include <QTimer>

#include <cstdlib>
#include <string>

#include "shell/page/panel_page.h"
#include "web/load_failure.h"

namespace ostrelka::shell {
namespace {

std::string address_text(const QUrl& address) {
    return address.toString(QUrl::FullyEncoded).toStdString();
}

QUrl from_address_text(const std::string& address) {
    return QUrl(QString::fromStdString(address), QUrl::StrictMode);
}

web::LoadError load_error(const QWebEngineLoadingInfo& loading) {
    switch (loading.errorDomain()) {
        case QWebEngineLoadingInfo::CertificateErrorDomain:
            return {web::LoadError::Kind::certificate, loading.errorCode()};
        case QWebEngineLoadingInfo::HttpStatusCodeDomain:
            return {web::LoadError::Kind::http_status, loading.errorCode()};
        case QWebEngineLoadingInfo::InternalErrorDomain:
        case QWebEngineLoadingInfo::ConnectionErrorDomain:
        case QWebEngineLoadingInfo::HttpErrorDomain:
        case QWebEngineLoadingInfo::FtpErrorDomain:
        case QWebEngineLoadingInfo::DnsErrorDomain:
            // The engine's network error numbers, negative as the network stack has them.
            return {web::LoadError::Kind::network, -std::abs(loading.errorCode())};
        case QWebEngineLoadingInfo::NoErrorDomain:
            break;
    }
    return {};
}

}  // namespace

PageRecoveryWatch::PageRecoveryWatch(QObject* window, PageRenewal renew_page)
    : QObject(window), renew_page_(std::move(renew_page)) {}

void PageRecoveryWatch::watch(QWebEnginePage* page) {
    if (page_) disconnect(page_, nullptr, this, nullptr);
    page_ = page;
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                renderer_ended(status);
            });
    connect(page, &QWebEnginePage::loadingChanged, this, &PageRecoveryWatch::loading_changed);
}

void PageRecoveryWatch::renderer_ended(QWebEnginePage::RenderProcessTerminationStatus status) {
    if (status == QWebEnginePage::NormalTerminationStatus) return;
    const QUrl shown = page_->url();
    watch(renew_page_());
    const auto instead =
        recovery_.renderer_ended(web::PageRecovery::Clock::now(), address_text(shown));
    load_soon(instead ? from_address_text(*instead) : shown);
}

// Out of the engine's own signal, which is still delivering the end of the last load.
void PageRecoveryWatch::load_soon(const QUrl& address) {
    QTimer::singleShot(0, page_, [page = page_, address] { page->load(address); });
}

void PageRecoveryWatch::loading_changed(const QWebEngineLoadingInfo& loading) {
    const QUrl& address = loading.url();
    if (loading.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        recovery_.load_started(address_text(address));
        return;
    }
    if (!is_panel_address(address)) return;
    const auto problem_page = recovery_.panel_load_ended(
        address_text(address), loading.status() == QWebEngineLoadingInfo::LoadSucceededStatus,
        load_error(loading));
    if (problem_page) load_soon(from_address_text(*problem_page));
}

}  // namespace ostrelka::shell
