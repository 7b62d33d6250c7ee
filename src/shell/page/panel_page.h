// Whether a page's address, as the engine reports it, is a panel page: the web rule applied to Qt's
// form of the address.
#pragma once

#include <QUrl>

namespace ostrelka::shell {

bool is_panel_page(const QUrl& address);

}  // namespace ostrelka::shell
