// The desktop's light or dark choice for the pages' prefers-color-scheme. Qt 6.8's engine follows
// Qt's colour scheme, which the settings portal's platform theme reads from the desktop (wrapping
// the desktop's own theme); Qt 6.4's engine follows nothing, and all of this does nothing there.
#pragma once

#include "shell/common/default_variable.h"

class QWebEnginePage;

namespace ostrelka::shell {

// While it lives, the application object that is made reads the desktop's colour scheme through
// the settings portal, unless the user has chosen a platform theme.
class DesktopColorSchemeTheme {
  public:
    DesktopColorSchemeTheme();

  private:
    DefaultVariable platform_theme_;
};

// A switch of the desktop while the page runs reaches it at once (the engine applies a new scheme
// only to documents made after it, unless the page's preferences are sent again).
void follow_desktop_color_scheme(QWebEnginePage& page);

}  // namespace ostrelka::shell
