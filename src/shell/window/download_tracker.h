// Carries the web engine's downloads to the download handler of the window that asked for them.
#pragma once

#include <QWebEngineProfile>

#include <functional>
#include <memory>

#include "shell_interface/shell_context.h"

namespace ostrelka::shell {

// Where a running download reports its progress (the dock's, through the shell); the progress it
// gives may be null.
using StartTransfer = std::function<std::unique_ptr<TransferProgress>()>;

// Every download of `profile` asks its window's handler for the destination once, keeps it for
// all of the engine's tries, is accepted, counts in the progress `start_transfer` gives while it
// runs, and reports its end to the same handler. A download the engine stops trying fails.
void connect_downloads(QWebEngineProfile& profile, StartTransfer start_transfer);

// The program ends: downloads still running are cancelled and reported as failed, so nothing of
// theirs is left in Downloads.
void end_unfinished_downloads(QWebEngineProfile& profile);

}  // namespace ostrelka::shell
