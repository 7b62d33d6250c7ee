// The user's folders as Windows names them, in UTF-8: Downloads (downloads), RoamingAppData (the
// placement file's folder, below the identifier) and the temporary folder (update installers).
#pragma once

#include <string>

#include "common/expected.h"

namespace ostrelka::win32 {

Expected<std::string> downloads_folder();
Expected<std::string> roaming_app_data_folder();
// Without the trailing backslash GetTempPathW gives it.
Expected<std::string> temporary_folder();

}  // namespace ostrelka::win32
