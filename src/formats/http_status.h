// HTTP status codes written for people: the number and its standard reason phrase.
#pragma once

#include <string>

namespace ostrelka::formats {

// "404 Not Found"; codes without a standard phrase get "<unknown status code>".
std::string describe_status(long status);

}  // namespace ostrelka::formats
