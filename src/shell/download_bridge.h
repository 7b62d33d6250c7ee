// Carries the web engine's downloads to the download handler of the window that asked for them.
#pragma once

#include <QWebEngineProfile>

namespace ostrelka::shell {

// Every download of `profile` asks its window's handler for the destination once, keeps it for
// all of the engine's tries, is accepted, and reports its end to the same handler. A download the
// engine stops trying fails.
void connect_downloads(QWebEngineProfile& profile);

// The program ends: downloads still running are cancelled and reported as failed, so nothing of
// theirs is left in Downloads.
void end_unfinished_downloads(QWebEngineProfile& profile);

}  // namespace ostrelka::shell
