// How long the updater's own network requests may wait and how much they may bring, on every
// system's HTTP client. A request that keeps receiving within its size is never cut, however long
// it takes.
#pragma once

#include <chrono>
#include <cstdint>

namespace ostrelka::update {

// No connection (TCP and TLS) within this time fails the request.
inline constexpr std::chrono::seconds kConnectLimit{15};
// No byte of the answer for this long fails the request.
inline constexpr std::chrono::seconds kStallLimit{30};

// A release manifest is a few hundred bytes; a larger answer is no manifest.
inline constexpr std::uint64_t kManifestLimit = std::uint64_t{1} << 20;
// A package is written to its file as it arrives; more than this, or more than the length its
// server announced, is refused.
inline constexpr std::uint64_t kPackageLimit = std::uint64_t{1} << 30;

}  // namespace ostrelka::update
