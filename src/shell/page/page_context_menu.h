// The page's context menu, in Turkish, with what is under the pointer: the dictionary's
// suggestions for a misspelled word, undo, redo, cut, copy, paste and select all in a field; copy
// for a selection; open in the system browser (only addresses the desktop may be handed) and copy
// address for a link; copy for an image; back, forward and reload elsewhere. It has no entry for
// the page's source or the developer tools.
#pragma once

#include <QObject>

#include "shell_interface/shell_context.h"

class QMenu;
class QWebEngineView;

namespace ostrelka::shell {

class PageContextMenu : public QObject {
    Q_OBJECT
  public:
    // Owned by `view`, whichever page it shows.
    PageContextMenu(QWebEngineView& view, ShellContext shell);

  private:
    void show_at(QPoint position);
    QMenu* build();

    QWebEngineView& view_;
    ShellContext shell_;
};

}  // namespace ostrelka::shell
