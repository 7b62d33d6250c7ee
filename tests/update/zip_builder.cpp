#include "zip_builder.h"

#include <zlib.h>

namespace ostrelka::update::testing {
namespace {

void put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}
void put_text(std::vector<std::uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
}

std::string raw_deflate(const std::string& data) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    std::string packed(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    deflate(&stream, Z_FINISH);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return packed;
}

}  // namespace

std::vector<std::uint8_t> build_zip(const std::vector<ZipBuildEntry>& entries) {
    std::vector<std::uint8_t> archive;
    std::vector<std::uint8_t> directory;
    for (const auto& entry : entries) {
        const std::string stored = entry.deflated ? raw_deflate(entry.data) : entry.data;
        const auto crc = entry.declared_crc.value_or(
            static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()),
                                             static_cast<uInt>(entry.data.size()))));
        const auto size =
            entry.declared_size.value_or(static_cast<std::uint32_t>(entry.data.size()));
        const std::uint16_t method = entry.deflated ? 8 : 0;
        const auto offset = static_cast<std::uint32_t>(archive.size());
        const std::string local_name = entry.local_name.value_or(entry.name);

        put32(archive, 0x04034b50);
        for (std::uint32_t field :
             {20u, std::uint32_t{entry.flags}, std::uint32_t{method}, 0u, 0x5C21u}) {
            put16(archive, field);
        }
        put32(archive, crc);
        put32(archive, static_cast<std::uint32_t>(stored.size()));
        put32(archive, size);
        put16(archive, static_cast<std::uint32_t>(local_name.size()));
        put16(archive, 0);
        put_text(archive, local_name);
        put_text(archive, stored);

        put32(directory, 0x02014b50);
        for (std::uint32_t field : {(3u << 8) | 20u, 20u, std::uint32_t{entry.flags},
                                    std::uint32_t{method}, 0u, 0x5C21u}) {
            put16(directory, field);
        }
        put32(directory, crc);
        put32(directory, static_cast<std::uint32_t>(stored.size()));
        put32(directory, size);
        put16(directory, static_cast<std::uint32_t>(entry.name.size()));
        for (int i = 0; i < 4; ++i) put16(directory, 0);  // extra, comment, disk, attributes
        put32(directory, entry.unix_mode << 16);
        put32(directory, offset);
        put_text(directory, entry.name);
    }
    const auto directory_offset = static_cast<std::uint32_t>(archive.size());
    archive.insert(archive.end(), directory.begin(), directory.end());
    put32(archive, 0x06054b50);
    put16(archive, 0);
    put16(archive, 0);
    put16(archive, static_cast<std::uint32_t>(entries.size()));
    put16(archive, static_cast<std::uint32_t>(entries.size()));
    put32(archive, static_cast<std::uint32_t>(directory.size()));
    put32(archive, directory_offset);
    put16(archive, 0);
    return archive;
}

}  // namespace ostrelka::update::testing
