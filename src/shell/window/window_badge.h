// The badge a page sets with `rozet`: a disc over the lower-right corner of one window's icon.
#pragma once

#include <QWidget>

namespace ostrelka::shell {

// Shows the badge over the application's default icon as this window's icon, or gives the window
// the default icon back. An undecodable badge image clears instead.
void show_window_badge(QWidget& window, bool shown);

}  // namespace ostrelka::shell
