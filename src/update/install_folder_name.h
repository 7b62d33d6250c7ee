// The name of an installation's temporary folder, shared by the Linux and the Windows side of
// install_folder.h.
#pragma once

#include <string>

namespace ostrelka::update {

// "<product>-<version>-updater-XXXXXX", the six characters drawn afresh from A-Z, a-z and 0-9.
std::string install_folder_name(const std::string& product, const std::string& version);

}  // namespace ostrelka::update
