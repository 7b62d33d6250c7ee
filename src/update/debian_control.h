// Reading a field of a Debian control file (deb-control(5)): "Name: value" lines, continued by
// lines that begin with a space or a tab.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ostrelka::update {

// The value of `field` (its name compared without regard to case) in the first paragraph of
// `control`, without surrounding blanks; a continued value keeps its line breaks.
std::optional<std::string> debian_control_field(std::string_view control, std::string_view field);

}  // namespace ostrelka::update
