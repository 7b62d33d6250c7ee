#include "update/zip_extract.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>
#include <string>

namespace ostrelka::update {
namespace {

struct ReaderDeleter {
    void operator()(archive* reader) const { archive_read_free(reader); }
};
struct WriterDeleter {
    void operator()(archive* writer) const { archive_write_free(writer); }
};

Error archive_failure(archive* which) {
    const char* text = archive_error_string(which);
    return Error{text ? text : "the archive could not be read"};
}

Error leaves_folder(const std::string& name) {
    return Error{"the archive entry `" + name + "` would be written outside the update folder"};
}

// A relative path that names something inside the folder without ever stepping up.
bool is_plain_relative(const std::filesystem::path& path) {
    if (path.empty() || path.has_root_path()) return false;
    return std::none_of(path.begin(), path.end(), [](const auto& part) { return part == ".."; });
}

// Whether a symbolic link at `link` pointing to `target` resolves inside the folder, judged on
// the text alone: earlier entries cannot redirect it because links are never followed.
bool link_stays_inside(const std::filesystem::path& link, const std::filesystem::path& target) {
    if (target.empty() || target.has_root_path()) return false;
    long depth = 0;
    for (const auto& part : link.parent_path() / target) {
        if (part == "..") {
            if (--depth < 0) return false;
        } else if (part != "." && !part.empty()) {
            ++depth;
        }
    }
    return true;
}

Error expands_beyond(std::uintmax_t byte_limit) {
    return Error{"the archive expands to more than " + std::to_string(byte_limit) + " bytes"};
}

Status check_entry(archive_entry* entry, const std::string& name) {
    if (!is_plain_relative(name)) return leaves_folder(name);
    const auto type = archive_entry_filetype(entry);
    if (const char* hardlink = archive_entry_hardlink(entry)) {
        if (!is_plain_relative(hardlink)) return leaves_folder(name);
    } else if (type == AE_IFLNK) {
        const char* target = archive_entry_symlink(entry);
        if (!target || !link_stays_inside(name, target)) return leaves_folder(name);
    } else if (type != AE_IFREG && type != AE_IFDIR) {
        return Error{"the archive entry `" + name + "` is not a file, folder or link"};
    }
    return {};
}

}  // namespace

Status extract_zip(std::span<const std::uint8_t> data, const std::filesystem::path& folder,
                   std::uintmax_t byte_limit) {
    std::unique_ptr<archive, ReaderDeleter> reader(archive_read_new());
    archive_read_support_format_zip(reader.get());
    if (archive_read_open_memory(reader.get(), data.data(), data.size()) != ARCHIVE_OK) {
        return archive_failure(reader.get());
    }
    std::unique_ptr<archive, WriterDeleter> writer(archive_write_disk_new());
    // Our own checks run on the entry names; these guard the paths actually written, which carry
    // the folder as an absolute prefix.
    archive_write_disk_set_options(
        writer.get(), ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    std::uintmax_t written = 0;
    for (;;) {
        archive_entry* entry = nullptr;
        const int next = archive_read_next_header(reader.get(), &entry);
        if (next == ARCHIVE_EOF) break;
        if (next != ARCHIVE_OK && next != ARCHIVE_WARN) return archive_failure(reader.get());
        const char* raw_name = archive_entry_pathname(entry);
        const std::string name = raw_name ? raw_name : "";
        if (auto checked = check_entry(entry, name); !checked) return checked;

        // The writer sizes each file as its entry declares, so a declared size counts too.
        if (archive_entry_size_is_set(entry) &&
            static_cast<std::uintmax_t>(archive_entry_size(entry)) > byte_limit - written) {
            return expands_beyond(byte_limit);
        }
        archive_entry_set_pathname(entry, (folder / name).c_str());
        if (const char* hardlink = archive_entry_hardlink(entry)) {
            archive_entry_set_hardlink(entry, (folder / hardlink).c_str());
        }
        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK) {
            return archive_failure(writer.get());
        }
        for (;;) {
            const void* block = nullptr;
            std::size_t size = 0;
            la_int64_t offset = 0;
            const int read = archive_read_data_block(reader.get(), &block, &size, &offset);
            if (read == ARCHIVE_EOF) break;
            if (read != ARCHIVE_OK && read != ARCHIVE_WARN) return archive_failure(reader.get());
            written += size;
            if (written > byte_limit) return expands_beyond(byte_limit);
            if (archive_write_data_block(writer.get(), block, size, offset) != ARCHIVE_OK) {
                return archive_failure(writer.get());
            }
        }
        if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK) {
            return archive_failure(writer.get());
        }
    }
    if (archive_write_close(writer.get()) != ARCHIVE_OK) return archive_failure(writer.get());
    return {};
}

}  // namespace ostrelka::update
