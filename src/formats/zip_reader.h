// Reading a ZIP archive held in memory without any archive library: its central directory, and
// each entry's data, stored or inflated with zlib. Everything here is checked against the bytes
// it came from, because the archive is downloaded: offsets and lengths stay inside the archive,
// the local header agrees with the directory, and an entry's data must be exactly the size and
// checksum its directory record declares.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "common/expected.h"

namespace ostrelka::formats {

struct ZipEntry {
    enum class Type { file, folder, link, other };

    std::string name;  // as recorded: "/"-separated, a folder's with a trailing "/"
    Type type = Type::file;
    bool encrypted = false;
    std::uint16_t method = 0;  // 0 stored, 8 deflated; others are refused when read
    std::uint32_t crc32 = 0;
    std::uint64_t compressed_size = 0;
    std::uint64_t size = 0;
    std::uint64_t data_offset = 0;  // where its data begins in the archive
};

// The entries in directory order. Fails on anything but one complete single-volume archive.
Expected<std::vector<ZipEntry>> read_zip_directory(std::span<const std::uint8_t> archive);

// The entry's data, exactly `entry.size` bytes with the declared checksum.
Expected<std::vector<std::uint8_t>> read_zip_entry(std::span<const std::uint8_t> archive,
                                                   const ZipEntry& entry);

}  // namespace ostrelka::formats
