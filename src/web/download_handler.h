// What every window does with downloads: saved without a question into the Downloads folder under
// a free name, then one notification when the file is complete.
#pragma once

#include "shell_interface/shell_context.h"

namespace ostrelka::web {

inline constexpr char kDownloadDoneTitle[] = "İndirme tamamlandı";

// The handler build_window attaches to a window's web view.
DownloadHandler make_download_handler(const ShellContext& shell);

}  // namespace ostrelka::web
