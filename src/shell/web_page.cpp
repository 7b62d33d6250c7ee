#include "shell/web_page.h"

#include <QWebChannel>
#include <QWebEngineNewWindowRequest>

#include "shell/page_scripts.h"
#include "shell/url_conversion.h"

namespace ostrelka::shell {

WebPage::WebPage(QWebEngineProfile* profile, QObject* parent, const WindowSpec& spec,
                 ShellContext shell, BridgeDispatcher dispatcher)
    : QWebEnginePage(profile, parent),
      on_navigation_(spec.on_navigation),
      on_new_window_(spec.on_new_window) {
    auto* channel = new QWebChannel(this);
    channel->registerObject(
        QLatin1String(kBridgeObjectName),
        new BridgeEndpoint(std::move(shell), std::move(dispatcher), spec.label, this));
    setWebChannel(channel, QWebEngineScript::MainWorld);

    connect(this, &QWebEnginePage::newWindowRequested, this, &WebPage::on_new_window_requested);
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            // Pages raise notifications through the bridge; the standard interface stays denied.
            [this](const QUrl& origin, Feature feature) {
                if (feature == Notifications) {
                    setFeaturePermission(origin, feature, PermissionDeniedByUser);
                }
            });
}

bool WebPage::acceptNavigationRequest(const QUrl& address, NavigationType type,
                                      bool is_main_frame) {
    if (!is_main_frame || !on_navigation_) {
        return QWebEnginePage::acceptNavigationRequest(address, type, is_main_frame);
    }
    // An address the URL standard cannot read is not the sign-in host; it proceeds.
    const auto target = from_qurl(address);
    return !target || on_navigation_(*target) == NavigationDecision::proceed;
}

void WebPage::on_new_window_requested(QWebEngineNewWindowRequest& request) {
    // The request is never opened in a web view of its own: the policy decides where it goes.
    if (!on_new_window_) return;
    if (const auto requested = from_qurl(request.requestedUrl())) on_new_window_(*requested);
}

}  // namespace ostrelka::shell
