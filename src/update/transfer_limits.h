// How long the updater's own network requests may wait, on every system's HTTP client. A request
// that keeps receiving is never cut, however long it takes.
#pragma once

#include <chrono>

namespace ostrelka::update {

// No connection (TCP and TLS) within this time fails the request.
inline constexpr std::chrono::seconds kConnectLimit{15};
// No byte of the answer for this long fails the request.
inline constexpr std::chrono::seconds kStallLimit{30};

}  // namespace ostrelka::update
