// The one web profile all windows share: persistent, so sign-ins survive a restart, with the
// local origin and the page scripts installed.
#pragma once

#include <QWebEngineProfile>

#include "common/expected.h"

namespace ostrelka::shell {

Expected<QWebEngineProfile*> make_web_profile(QObject* parent);

}  // namespace ostrelka::shell
