// Handing things to the Windows shell: an address to its default handler (the opener) and an
// installer to be started (the update handoff).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/expected.h"

namespace ostrelka::win32 {

// ShellExecuteExW with no verb, parameters or folder and SW_SHOWNORMAL; returns at once. Whether
// the system took the address, which callers discard.
bool open_with_default_handler(std::string_view address);

// ShellExecuteW with the verb "open", no owner window or folder, and SW_SHOW.
Status start_program(const std::string& program, const std::string& parameters);

// What a ShellExecuteW return value of 32 or below means.
std::string describe_shell_execute_failure(std::intptr_t code);

}  // namespace ostrelka::win32
