// Carries the web engine's downloads to the download handler of the window that asked for them.
#pragma once

#include <QWebEngineProfile>

namespace ostrelka::shell {

// Every download of `profile` asks its window's handler for the destination, is accepted, and
// reports its end to the same handler.
void connect_downloads(QWebEngineProfile& profile);

}  // namespace ostrelka::shell
