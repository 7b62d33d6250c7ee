// Whether a page's address, as the engine reports it, is a panel page: the web rule applied to Qt's
// form of the address.
#pragma once

#include <QUrl>
#include <QWebEnginePage>

namespace ostrelka::shell {

bool is_panel_address(const QUrl& address);

// The address of the document that the page's main frame runs, by which the page is judged. The
// address bar (QWebEnginePage::url) shows the target of a navigation the program starts (a menu
// entry, a deep link) at once, while the old document runs on until the new one commits; the
// history's current entry moves only at the commit. Where the two are of different origins, the
// page is judged as no page at all: an empty address.
QUrl document_address(const QWebEnginePage& page);

}  // namespace ostrelka::shell
