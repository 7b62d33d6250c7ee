#include "shell/page/page_recovery.h"

#include <QTimer>
#include <QUrlQuery>

#include <cstdlib>

#include "shell/page/local_scheme.h"
#include "shell/page/panel_page.h"
#include "web/load_failure.h"

namespace ostrelka::shell {
namespace {

constexpr char kStoppedProblem[] = "cokme";

// The start page in its problem mode: what went wrong, where to go back to, and for an
// unreachable panel the pause before it tries again by itself.
QUrl problem_page(std::string_view problem, const QUrl& address, int pause_seconds = 0) {
    QUrl page = local_asset_url(web::kStartPageAsset);
    QString query =
        QLatin1String("sorun=") + QLatin1String(problem.data(), problem.size()) +
        QLatin1String("&adres=") +
        QString::fromLatin1(QUrl::toPercentEncoding(address.toString(QUrl::FullyEncoded)));
    if (pause_seconds > 0) query += QLatin1String("&bekle=") + QString::number(pause_seconds);
    page.setQuery(query, QUrl::StrictMode);
    return page;
}

bool is_problem_page(const QUrl& address) {
    return is_local_page(address) && QUrlQuery(address).hasQueryItem(QStringLiteral("sorun"));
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

PageRecovery::PageRecovery(QObject* window, PageRenewal renew_page)
    : QObject(window), renew_page_(std::move(renew_page)) {}

void PageRecovery::watch(QWebEnginePage* page) {
    if (page_) disconnect(page_, nullptr, this, nullptr);
    page_ = page;
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                renderer_ended(status);
            });
    connect(page, &QWebEnginePage::loadingChanged, this, &PageRecovery::loading_changed);
}

void PageRecovery::renderer_ended(QWebEnginePage::RenderProcessTerminationStatus status) {
    if (status == QWebEnginePage::NormalTerminationStatus) return;
    const QUrl shown = page_->url();
    watch(renew_page_());
    // The fresh page loads what the ended one showed, until the ends come too often.
    if (ends_.may_reload_after_end(web::RendererEndLimit::Clock::now())) {
        load_soon(shown);
        return;
    }
    const QUrl back =
        is_problem_page(shown)
            ? QUrl(QUrlQuery(shown).queryItemValue(QStringLiteral("adres"), QUrl::FullyDecoded))
            : shown;
    showing_stopped_page_ = true;
    load_soon(problem_page(kStoppedProblem, back));
}

// Out of the engine's own signal, which is still delivering the end of the last load.
void PageRecovery::load_soon(const QUrl& address) {
    QTimer::singleShot(0, page_, [page = page_, address] { page->load(address); });
}

void PageRecovery::loading_changed(const QWebEngineLoadingInfo& loading) {
    const QUrl& address = loading.url();
    if (loading.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        // Leaving the page that says it stopped is the user's reload: the count starts again.
        if (showing_stopped_page_ && !is_problem_page(address)) {
            showing_stopped_page_ = false;
            ends_.forget();
        }
        return;
    }
    if (!is_panel_address(address)) return;
    const auto failure = web::classify_load_failure(load_error(loading));
    if (!failure) {
        if (loading.status() == QWebEngineLoadingInfo::LoadSucceededStatus) panel_failures_ = 0;
        return;
    }
    ++panel_failures_;
    const auto pause = web::panel_retry_pause(panel_failures_);
    load_soon(problem_page(web::failure_name(*failure), address, static_cast<int>(pause.count())));
}

}  // namespace ostrelka::shell
