// The system's own description of a Windows error code, as UTF-8.
#pragma once

#include <string>

namespace ostrelka::win32 {

// FormatMessageW's text without its line end; "Windows error N" when the system has none.
std::string describe_windows_error(unsigned long code);

}  // namespace ostrelka::win32
