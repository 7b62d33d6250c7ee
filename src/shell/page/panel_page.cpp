#include "shell/page/panel_page.h"

#include <QWebEngineHistory>

#include "shell/common/url_conversion.h"
#include "web/panel_address.h"

namespace ostrelka::shell {

bool is_panel_address(const QUrl& address) {
    const auto parsed = from_qurl(address);
    return parsed && web::is_panel_address(*parsed);
}

QUrl document_address(const QWebEnginePage& page) {
    const QUrl shown = page.url();
    const QUrl committed = page.history()->currentItem().url();
    const bool same_origin = shown.scheme() == committed.scheme() &&
                             shown.host() == committed.host() && shown.port() == committed.port();
    return same_origin ? shown : QUrl();
}

}  // namespace ostrelka::shell
