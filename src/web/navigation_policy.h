// What a window's web content may do: which navigations proceed, and where a requested new window
// opens.
#pragma once

#include "shell_interface/shell_context.h"
#include "url/url.h"

namespace ostrelka::web {

// Decides navigations by their target and by what starts them. Cancelled: every `file:` address
// (no window shows a file, whose pages could read other files), every scheme the engine does not
// load itself unless it is `mailto:` or `tel:` in a panel page's own main frame (the engine then
// hands it to the desktop, and only after the user's click), and in a main frame the way to
// Google's sign-in host, which opens the panel's profile page in the system browser instead (at
// most once per SharedState::sign_in_handoff). Everything else proceeds.
NavigationDecision decide_navigation(const ShellContext& shell, const url::Url& target,
                                     const NavigationSource& source);

// A panel page opens in a new Ostrelka window (made on the asynchronous runtime, never inside the
// web view's callback); anything else goes to the desktop's default handler, if anywhere. A
// request that a panel page's own main frame did not make is taken only after the user's gesture.
// The web view itself never opens a window.
void handle_new_window_request(const ShellContext& shell, const url::Url& requested,
                               const NewWindowSource& source);

// Who starts a download: a panel page or other content, whether the user acted (a click, a key) in
// its window since its previous download, and how many downloads its page started before.
struct DownloadSource {
    bool panel_page = false;
    bool user_gesture = false;
    unsigned earlier_downloads = 0;
};
// A panel page downloads as it likes; other content gets one download without the user, and after
// that one per gesture.
bool may_start_download(const DownloadSource& source);

}  // namespace ostrelka::web
