// Who calls a bridge command: the window and the document its page runs.
#pragma once

#include <string>

namespace ostrelka::bridge {

struct BridgeCaller {
    std::string window_label;
    bool local_page = false;  // the page is on the shell's own origin (the start page)
    std::string page_url;     // the page's current address when it is not local
};

}  // namespace ostrelka::bridge
