// Scripts put into the main frame of every page before the page's own scripts run: the bridge
// object `window.ostrelka` and the replacement of the standard notification interface.
#pragma once

#include <QList>
#include <QWebEngineScript>

#include "common/expected.h"

namespace ostrelka::shell {

// The name under which each page's bridge endpoint is published on its web channel.
inline constexpr char kBridgeObjectName[] = "bridge";

// Fails when the web channel's client library is missing from the web engine.
Expected<QList<QWebEngineScript>> make_page_scripts();

}  // namespace ostrelka::shell
