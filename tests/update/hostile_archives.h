// ZIP archives an update must never unpack, shared by the tests of both extractions: libarchive's
// on Linux (linux_system/zip_extract_libarchive.cpp) and the archive reader with zlib on Windows
// (zip_extract_zlib.cpp). The reader refuses more (a wrong checksum, a cut archive, links and pipes
// of any kind): its own tests say so.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrelka::update::testing {

// The limit the table's bombs are measured against.
inline constexpr std::uintmax_t kHostileArchiveLimit = 1 << 20;

struct HostileArchive {
    std::string what;
    std::vector<std::uint8_t> bytes;
    // The refusal both extractions give word for word; none where each names it its own way.
    std::optional<std::string> refusal;
};

std::vector<HostileArchive> hostile_archives();

}  // namespace ostrelka::update::testing
