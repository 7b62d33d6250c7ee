// Any downloaded bytes are either refused with a description or read as an archive whose entries
// lie inside it; an entry's data, when it can be read, is exactly its declared size.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "formats/zip_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> archive(data, size);
    auto entries = ostrelka::formats::read_zip_directory(archive);
    if (!entries) {
        if (entries.error().message.empty()) std::abort();
        return 0;
    }
    // Declared sizes are bounded by what unpacking allows, as the extraction does.
    std::uint64_t budget = std::uint64_t{64} << 20;
    for (const auto& entry : *entries) {
        if (entry.data_offset > size || entry.compressed_size > size - entry.data_offset) {
            std::abort();
        }
        if (entry.size > budget) continue;
        budget -= entry.size;
        auto read = ostrelka::formats::read_zip_entry(archive, entry);
        if (read ? read->size() != entry.size : read.error().message.empty()) std::abort();
    }
    return 0;
}
