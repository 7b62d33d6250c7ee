// The bridge's own rejection texts, shown to page scripts as the reason of a rejected promise.
#pragma once

#include <string>
#include <string_view>

namespace ostrelka::bridge {

// The permission table refused the call (also every name that is not a command).
std::string refused_text(std::string_view command);
// An argument is missing, null or of the wrong JSON type.
std::string argument_error_text(std::string_view argument);
// The caller is not the web view that fills an application window.
std::string not_a_window_text();

}  // namespace ostrelka::bridge
