// Which page scripts may call which bridge command, from which window and page: the "who may call
// it" column of the command table, checked against the calling page.
#pragma once

#include <string>
#include <string_view>

namespace ostrelka {

// A calling page: the shell's own start page (local), or a remote page with its current URL.
struct CallingPage {
    bool local = false;
    std::string url;
};

bool is_command_permitted(std::string_view command, std::string_view window_label,
                          const CallingPage& page);

}  // namespace ostrelka
