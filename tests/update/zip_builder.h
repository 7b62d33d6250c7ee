// Builds ZIP archives in memory for the extraction tests, including ones whose records lie.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrelka::update::testing {

struct ZipBuildEntry {
    ZipBuildEntry(std::string entry_name, std::string entry_data, std::uint32_t mode = 0100644,
                  bool deflate = true)
        : name(std::move(entry_name)),
          data(std::move(entry_data)),
          unix_mode(mode),
          deflated(deflate) {}

    // What the records say instead of the truth.
    ZipBuildEntry& declaring_size(std::uint32_t size) {
        declared_size = size;
        return *this;
    }
    ZipBuildEntry& declaring_crc(std::uint32_t crc) {
        declared_crc = crc;
        return *this;
    }
    ZipBuildEntry& naming_locally(std::string local) {
        local_name = std::move(local);
        return *this;
    }
    ZipBuildEntry& encrypted() {
        flags |= 1;
        return *this;
    }

    std::string name;
    std::string data;
    std::uint32_t unix_mode;  // the type bits say file, folder, link or other
    bool deflated;
    std::optional<std::uint32_t> declared_size;
    std::optional<std::uint32_t> declared_crc;
    std::optional<std::string> local_name;  // the local header's name, when it differs
    std::uint16_t flags = 0;
};

std::vector<std::uint8_t> build_zip(const std::vector<ZipBuildEntry>& entries);

}  // namespace ostrelka::update::testing
