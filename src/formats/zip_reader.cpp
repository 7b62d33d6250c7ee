#include "formats/zip_reader.h"

#include <zlib.h>

#include <algorithm>
#include <optional>
#include <string_view>

namespace ostrelka::formats {
namespace {

constexpr std::uint32_t kEndOfDirectorySignature = 0x06054b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kDirectoryRecordSignature = 0x02014b50;
constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::size_t kEndOfDirectorySize = 22;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kDirectoryRecordSize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kLongestComment = 0xFFFF;

constexpr std::uint16_t kEncryptedFlag = 0x0001;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
constexpr unsigned kUnixHost = 3;
constexpr std::uint32_t kDosFolderAttribute = 0x10;

// Little-endian fields at an offset the caller has checked.
class Bytes {
  public:
    explicit Bytes(std::span<const std::uint8_t> data) : data_(data) {}
    bool holds(std::uint64_t offset, std::uint64_t length) const {
        return offset <= data_.size() && length <= data_.size() - offset;
    }
    std::uint16_t u16(std::size_t at) const {
        return static_cast<std::uint16_t>(data_[at] | data_[at + 1] << 8);
    }
    std::uint32_t u32(std::size_t at) const {
        return static_cast<std::uint32_t>(u16(at)) | static_cast<std::uint32_t>(u16(at + 2)) << 16;
    }
    std::string_view text(std::size_t at, std::size_t length) const {
        return {reinterpret_cast<const char*>(data_.data() + at), length};
    }
    std::size_t size() const { return data_.size(); }

  private:
    std::span<const std::uint8_t> data_;
};

Error damaged_directory() {
    return Error{"the archive's directory is damaged"};
}
Error zip64_unsupported() {
    return Error{"ZIP64 archives are not supported"};
}
Error entry_error(const ZipEntry& entry, const std::string& what) {
    return Error{"the archive entry `" + entry.name + "` " + what};
}

// The end-of-directory record whose comment reaches exactly the end of the data.
std::optional<std::size_t> find_end_of_directory(const Bytes& bytes) {
    if (bytes.size() < kEndOfDirectorySize) return std::nullopt;
    const std::size_t last = bytes.size() - kEndOfDirectorySize;
    const std::size_t first = last > kLongestComment ? last - kLongestComment : 0;
    for (std::size_t at = last + 1; at-- > first;) {
        if (bytes.u32(at) == kEndOfDirectorySignature &&
            at + kEndOfDirectorySize + bytes.u16(at + 20) == bytes.size()) {
            return at;
        }
    }
    return std::nullopt;
}

ZipEntry::Type type_of(std::uint16_t made_by, std::uint32_t attributes, std::string_view name) {
    if (made_by >> 8 == kUnixHost) {
        switch ((attributes >> 16) & 0170000) {
            case 0100000:
                return ZipEntry::Type::file;
            case 0040000:
                return ZipEntry::Type::folder;
            case 0120000:
                return ZipEntry::Type::link;
            case 0:
                break;  // no Unix type recorded: the name and the DOS attributes tell
            default:
                return ZipEntry::Type::other;
        }
    }
    if (name.ends_with('/') || (attributes & kDosFolderAttribute) != 0) {
        return ZipEntry::Type::folder;
    }
    return ZipEntry::Type::file;
}

// Finds where the entry's data begins from its local header, which must name the same entry.
Status locate_data(const Bytes& bytes, std::uint64_t header, std::uint64_t data_end,
                   ZipEntry& entry) {
    if (!bytes.holds(header, kLocalHeaderSize) || bytes.u32(header) != kLocalHeaderSignature) {
        return entry_error(entry, "is damaged");
    }
    const std::size_t at = header;
    const std::uint16_t name_length = bytes.u16(at + 26);
    const std::uint64_t data = header + kLocalHeaderSize + name_length + bytes.u16(at + 28);
    if (!bytes.holds(at + kLocalHeaderSize, name_length) ||
        bytes.text(at + kLocalHeaderSize, name_length) != entry.name ||
        bytes.u16(at + 8) != entry.method) {
        return entry_error(entry, "does not match the archive's directory");
    }
    if (data > data_end || entry.compressed_size > data_end - data) {
        return entry_error(entry, "is damaged");
    }
    entry.data_offset = data;
    return {};
}

Expected<std::vector<std::uint8_t>> inflate_entry(std::span<const std::uint8_t> input,
                                                  const ZipEntry& entry) {
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return entry_error(entry, "cannot be inflated");
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    std::vector<std::uint8_t> data;
    int result = Z_OK;
    // Grows with what actually comes out, one byte past the declared size at most, so that a
    // size that lies costs no more memory than the truth.
    while (result != Z_STREAM_END) {
        const std::uint64_t room = entry.size - data.size() + 1;
        const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(room, 1 << 16));
        const std::size_t before = data.size();
        data.resize(before + chunk);
        stream.next_out = data.data() + before;
        stream.avail_out = static_cast<uInt>(chunk);
        result = inflate(&stream, Z_NO_FLUSH);
        data.resize(before + chunk - stream.avail_out);
        if (data.size() > entry.size) break;
        if (result == Z_BUF_ERROR || (result != Z_OK && result != Z_STREAM_END)) break;
    }
    const bool whole = result == Z_STREAM_END && stream.avail_in == 0;
    inflateEnd(&stream);
    if (data.size() != entry.size && (whole || data.size() > entry.size)) {
        return entry_error(entry, "is not the size the archive's directory records");
    }
    if (!whole) return entry_error(entry, "is damaged");
    return data;
}

}  // namespace

Expected<std::vector<ZipEntry>> read_zip_directory(std::span<const std::uint8_t> archive) {
    const Bytes bytes(archive);
    const auto end = find_end_of_directory(bytes);
    if (!end) return Error{"the data is not a ZIP archive"};
    const std::size_t at = *end;
    if (at >= kZip64LocatorSize && bytes.u32(at - kZip64LocatorSize) == kZip64LocatorSignature) {
        return zip64_unsupported();
    }
    const std::uint16_t entries_here = bytes.u16(at + 8);
    const std::uint16_t entry_count = bytes.u16(at + 10);
    const std::uint32_t directory_size = bytes.u32(at + 12);
    const std::uint32_t directory_offset = bytes.u32(at + 16);
    if (entry_count == 0xFFFF || directory_size == 0xFFFFFFFF || directory_offset == 0xFFFFFFFF) {
        return zip64_unsupported();
    }
    if (bytes.u16(at + 4) != 0 || bytes.u16(at + 6) != 0 || entries_here != entry_count) {
        return Error{"archives of several volumes are not supported"};
    }
    // The directory ends where the end record begins. Data put in front of the archive (an
    // installer stub, a spanning marker) moves every recorded offset by the same amount.
    if (directory_size > at || directory_offset > at - directory_size) return damaged_directory();
    const std::uint64_t directory_start = at - directory_size;
    const std::uint64_t shift = directory_start - directory_offset;

    std::vector<ZipEntry> entries;
    std::uint64_t record = directory_start;
    for (std::uint16_t i = 0; i < entry_count; ++i) {
        if (record + kDirectoryRecordSize > at || bytes.u32(record) != kDirectoryRecordSignature) {
            return damaged_directory();
        }
        const std::size_t r = record;
        const std::uint16_t name_length = bytes.u16(r + 28);
        const std::uint64_t next =
            record + kDirectoryRecordSize + name_length + bytes.u16(r + 30) + bytes.u16(r + 32);
        if (next > at) return damaged_directory();
        ZipEntry entry;
        entry.name = std::string(bytes.text(r + kDirectoryRecordSize, name_length));
        entry.encrypted = (bytes.u16(r + 8) & kEncryptedFlag) != 0;
        entry.method = bytes.u16(r + 10);
        entry.crc32 = bytes.u32(r + 16);
        entry.compressed_size = bytes.u32(r + 20);
        entry.size = bytes.u32(r + 24);
        const std::uint32_t local_offset = bytes.u32(r + 42);
        if (entry.compressed_size == 0xFFFFFFFF || entry.size == 0xFFFFFFFF ||
            local_offset == 0xFFFFFFFF) {
            return zip64_unsupported();
        }
        entry.type = type_of(bytes.u16(r + 4), bytes.u32(r + 38), entry.name);
        if (auto located = locate_data(bytes, local_offset + shift, directory_start, entry);
            !located) {
            return Error{located.message()};
        }
        entries.push_back(std::move(entry));
        record = next;
    }
    if (record != at) return damaged_directory();
    return entries;
}

Expected<std::vector<std::uint8_t>> read_zip_entry(std::span<const std::uint8_t> archive,
                                                   const ZipEntry& entry) {
    if (entry.encrypted) return entry_error(entry, "is encrypted");
    if (!Bytes(archive).holds(entry.data_offset, entry.compressed_size)) {
        return entry_error(entry, "is damaged");
    }
    const auto input = archive.subspan(entry.data_offset, entry.compressed_size);
    Expected<std::vector<std::uint8_t>> data = std::vector<std::uint8_t>{};
    if (entry.method == kStored) {
        if (entry.compressed_size != entry.size) {
            return entry_error(entry, "is not the size the archive's directory records");
        }
        data = std::vector<std::uint8_t>(input.begin(), input.end());
    } else if (entry.method == kDeflated) {
        data = inflate_entry(input, entry);
        if (!data) return data;
    } else {
        return entry_error(entry, "uses compression method " + std::to_string(entry.method) +
                                      ", which is not supported");
    }
    const auto checksum = crc32(0, data->data(), static_cast<uInt>(data->size()));
    if (checksum != entry.crc32) return entry_error(entry, "does not match its checksum");
    return data;
}

}  // namespace ostrelka::formats
