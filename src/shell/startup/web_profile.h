// The one web profile all windows share: persistent, so sign-ins survive a restart, with the
// local origin and the page scripts installed.
#pragma once

#include <QWebEngineProfile>

#include "common/expected.h"
#include "shell/window/download_tracker.h"

namespace ostrelka::shell {

Expected<QWebEngineProfile*> make_web_profile(QObject* parent, StartTransfer start_transfer);

}  // namespace ostrelka::shell
