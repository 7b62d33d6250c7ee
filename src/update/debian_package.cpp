#include "update/debian_package.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <optional>
#include <string_view>

#include "update/debian_control.h"

namespace ostrelka::update {
namespace {

// A package's control member and control file are a few kilobytes; nothing larger is read.
constexpr std::size_t kControlLimit = 1 << 20;

struct ReaderDeleter {
    void operator()(archive* reader) const { archive_read_free(reader); }
};
using Reader = std::unique_ptr<archive, ReaderDeleter>;

Error unreadable(const std::string& why) {
    return Error{"the package's control file could not be read: " + why};
}

Error archive_failure(archive* reader) {
    const char* text = archive_error_string(reader);
    return unreadable(text ? text : "the archive is damaged");
}

// The current entry's data, or nothing when it is longer than the limit.
Expected<std::optional<std::string>> entry_data(archive* reader) {
    std::string data;
    char block[16 * 1024];
    for (;;) {
        const auto read = archive_read_data(reader, block, sizeof block);
        if (read < 0) return archive_failure(reader);
        if (read == 0) return std::optional<std::string>(std::move(data));
        if (data.size() + static_cast<std::size_t>(read) > kControlLimit)
            return std::optional<std::string>();
        data.append(block, static_cast<std::size_t>(read));
    }
}

// Walks the entries of `reader` to the first one `wanted` names, and answers its data.
template <class Wanted>
Expected<std::string> find_entry(archive* reader, Wanted wanted, const char* what) {
    for (;;) {
        archive_entry* entry = nullptr;
        const int next = archive_read_next_header(reader, &entry);
        if (next == ARCHIVE_EOF) return unreadable(std::string("it has no ") + what);
        if (next != ARCHIVE_OK && next != ARCHIVE_WARN) return archive_failure(reader);
        const char* name = archive_entry_pathname(entry);
        if (!name || !wanted(std::string_view(name))) continue;
        auto data = entry_data(reader);
        if (!data) return data.error();
        if (!*data) return unreadable(std::string("its ") + what + " is too large");
        return std::move(**data);
    }
}

}  // namespace

Expected<std::string> read_debian_package_version(const std::filesystem::path& package) {
    Reader outer(archive_read_new());
    archive_read_support_format_ar(outer.get());
    if (archive_read_open_filename(outer.get(), package.c_str(), 64 * 1024) != ARCHIVE_OK) {
        return archive_failure(outer.get());
    }
    auto member = find_entry(
        outer.get(),
        [](std::string_view name) {
            return name == "control.tar" || name.starts_with("control.tar.");
        },
        "control member");
    if (!member) return member.error();

    // The compressions dpkg writes; no filter that would run an outside program.
    Reader inner(archive_read_new());
    archive_read_support_filter_gzip(inner.get());
    archive_read_support_filter_xz(inner.get());
    archive_read_support_filter_zstd(inner.get());
    archive_read_support_format_tar(inner.get());
    if (archive_read_open_memory(inner.get(), member->data(), member->size()) != ARCHIVE_OK) {
        return archive_failure(inner.get());
    }
    auto control = find_entry(
        inner.get(), [](std::string_view name) { return name == "./control" || name == "control"; },
        "control file");
    if (!control) return control.error();
    auto version = debian_control_field(*control, "Version");
    if (!version || version->empty()) return unreadable("it names no version");
    return std::move(*version);
}

}  // namespace ostrelka::update
