// Handing an address to the desktop's default handler: which schemes may go, and the handoff.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell_interface/shell_context.h"

namespace ostrelka::web {

// The address that open_externally would hand over, or nothing when it must be ignored.
std::optional<std::string> external_handoff_address(std::string_view text);

// Hands `text` to the desktop's default handler when it is a tel, http, https or mailto address.
// Silent in every case.
void open_externally(const ShellContext& shell, std::string_view text);

}  // namespace ostrelka::web
