#include "shell/page/web_page.h"

#include <QAuthenticator>
#include <QWebChannel>
#include <QWebEngineClientCertificateSelection>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineNewWindowRequest>
#include <QtGlobal>
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
#include <QWebEnginePermission>
#endif
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
#include <QWebEngineQuotaRequest>
#endif
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "shell/common/program_trace.h"
#include "shell/common/url_conversion.h"
#include "shell/desktop_services/system_proxy.h"
#include "shell/page/authentication_dialog.h"
#include "shell/page/desktop_color_scheme.h"
#include "shell/page/hang_watch.h"
#include "shell/page/leave_page_dialog.h"
#include "shell/page/local_scheme.h"
#include "shell/page/page_scripts.h"
#include "shell/page/panel_page.h"

namespace ostrelka::shell {

WebPage::WebPage(QWebEngineProfile* profile, QObject* parent, const WindowSpec& spec,
                 ShellContext shell, BridgeDispatcher dispatcher)
    : QWebEnginePage(profile, parent),
      on_navigation_(spec.on_navigation),
      on_new_window_(spec.on_new_window) {
    auto* channel = new QWebChannel(this);
    auto* endpoint = new BridgeEndpoint(std::move(shell), std::move(dispatcher), spec.label, this);
    channel->registerObject(QLatin1String(kBridgeObjectName), endpoint);
    connect(endpoint, &BridgeEndpoint::window_asked, this, &WebPage::on_window_asked);
    setWebChannel(channel, QWebEngineScript::MainWorld);
    new HangWatch(this);
    follow_desktop_color_scheme(*this);

    connect(this, &QWebEnginePage::newWindowRequested, this, &WebPage::on_new_window_requested);
    if (trace_wanted()) {
        // Which process draws which window, too: the benchmarks weigh them, the tests end them.
        connect(this, &QWebEnginePage::loadFinished, this, [this, label = spec.label] {
            trace("load-finished " + serialized(url()));
            trace("renderer " + label + " " + std::to_string(renderProcessPid()));
        });
    }
    answer_page_requests();
    // Every moment a new document may have committed: the address, the loading, the title.
    connect(this, &QWebEnginePage::urlChanged, this, &WebPage::admit_by_document);
    connect(this, &QWebEnginePage::loadProgress, this, &WebPage::admit_by_document);
    connect(this, &QWebEnginePage::loadFinished, this, &WebPage::admit_by_document);
    connect(this, &QWebEnginePage::titleChanged, this, &WebPage::admit_by_document);
}

// What only panel pages may do, decided by the document the main frame runs (never by the address
// bar, which moves ahead of it): the clipboard for their copy and paste buttons (asked when a
// script reads or writes it) and full screen (the engine refuses it at once where it is off; the
// window checks the asking origin again). Only the program's own start page may reach remote
// addresses from its local scheme.
void WebPage::admit_by_document() {
    const QUrl document = document_address(*this);
    const bool panel = is_panel_address(document);
    // Asked often during a load; the renderer hears of a change only.
    const auto admit = [this](QWebEngineSettings::WebAttribute attribute, bool on) {
        if (settings()->testAttribute(attribute) != on) settings()->setAttribute(attribute, on);
    };
    admit(QWebEngineSettings::JavascriptCanAccessClipboard, panel);
    admit(QWebEngineSettings::JavascriptCanPaste, panel);
    admit(QWebEngineSettings::FullScreenSupportEnabled, panel);
    admit(QWebEngineSettings::LocalContentCanAccessRemoteUrls, is_local_page(document));
}

bool WebPage::runs_panel_document() const {
    return is_panel_address(document_address(*this));
}

void WebPage::answer_page_requests() {
    // Every request a page can make is refused at once, so its promise or callback settles: the
    // panel uses none of them (notifications go through the bridge), and a request left without
    // an answer would keep the page waiting for ever.
    // Qt 6.8 asks for permissions with a request object of its own (the clipboard is granted by
    // the engine itself where the page's settings open it); older releases by feature and origin.
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    connect(this, &QWebEnginePage::permissionRequested, this,
            [](QWebEnginePermission permission) { permission.deny(); });
#else
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, Feature feature) {
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
#endif
    // Storage quota requests ended with Qt 6.5, whose engine no longer makes them.
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
    connect(this, &QWebEnginePage::quotaRequested, this,
            [](QWebEngineQuotaRequest request) { request.reject(); });
#endif
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::selectClientCertificate, this,
            [](QWebEngineClientCertificateSelection selection) { selection.selectNone(); });

    // Sign-in to a site or a proxy is the user's to answer.
    connect(this, &QWebEnginePage::authenticationRequired, this,
            [this](const QUrl& address, QAuthenticator* authenticator) {
                QString host = address.host(QUrl::EncodeUnicode);
                if (address.port() != -1)
                    host += QLatin1Char(':') + QString::number(address.port());
                ask_for_credentials(QWebEngineView::forPage(this), CredentialsAsker::site, host,
                                    authenticator);
            });
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
            [this](const QUrl&, QAuthenticator* authenticator, const QString& proxy_host) {
                ask_for_credentials(QWebEngineView::forPage(this), CredentialsAsker::proxy,
                                    proxy_host, authenticator);
                if (!authenticator->isNull()) {
                    remember_proxy_sign_in(proxy_host, authenticator->user(),
                                           authenticator->password());
                }
            });
}

// The engine asks its leave-page question (a page's beforeunload) through confirm(); it gets the
// program's own dialog, every other confirm() the default one.
bool WebPage::javaScriptConfirm(const QUrl& origin, const QString& message) {
    if (!is_leave_page_question(message)) return QWebEnginePage::javaScriptConfirm(origin, message);
    const bool leave = ask_to_leave_page(QWebEngineView::forPage(this));
    if (!leave) emit leave_refused();
    return leave;
}

bool WebPage::acceptNavigationRequest(const QUrl& address, NavigationType type,
                                      bool is_main_frame) {
    if (is_main_frame && trace_wanted()) {
        trace("navigation " + serialized(address));
    }
    if (!on_navigation_)
        return QWebEnginePage::acceptNavigationRequest(address, type, is_main_frame);
    // An address the URL standard cannot read has no scheme to hand over and is not the sign-in
    // host; the engine loads it or fails as it would.
    const auto target = from_qurl(address);
    return !target ||
           on_navigation_(*target, NavigationSource{is_main_frame, runs_panel_document()}) ==
               NavigationDecision::proceed;
}

void WebPage::on_new_window_requested(QWebEngineNewWindowRequest& request) {
    // The request is never opened in a web view of its own: the policy decides where it goes. The
    // engine's requests are other content's (a panel page's own scripts ask through the bridge).
    if (!on_new_window_) return;
    if (const auto requested = from_qurl(request.requestedUrl())) {
        on_new_window_(*requested, NewWindowSource{false, request.isUserInitiated()});
    }
}

void WebPage::on_window_asked(const QUrl& address) {
    if (!on_new_window_) return;
    if (const auto requested = from_qurl(address)) {
        on_new_window_(*requested, NewWindowSource{runs_panel_document(), false});
    }
}

}  // namespace ostrelka::shell
