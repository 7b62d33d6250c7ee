// The program's own origin as Qt serves it: a secure custom scheme that serves only the embedded
// asset table. A page is "local" exactly when it is on this origin.
#pragma once

#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

#include <string>

#include "web/local_origin.h"

namespace ostrelka::shell {

using web::kLocalHost;
using web::kLocalScheme;

// Must run before the application object exists.
void register_local_scheme();

// The address of an embedded asset ("index.html"), or an empty URL when the table has no such
// asset.
QUrl local_asset_url(const std::string& name);

bool is_local_page(const QUrl& address);

class LocalSchemeHandler : public QWebEngineUrlSchemeHandler {
  public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override;
};

}  // namespace ostrelka::shell
