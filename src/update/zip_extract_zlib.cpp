// The Windows side of update/zip_extract.h: the archive's directory read by zip_reader, each
// entry inflated with zlib and written as a new file. Plain C++, so that the Linux build tests and
// fuzzes the same code. Links are never made: a Windows package has no use for them.
#include <string>
#include <string_view>
#include <system_error>

#include "formats/zip_reader.h"
#include "text/utf8.h"
#include "update/install_folder.h"
#include "update/zip_extract.h"

namespace ostrelka::update {
namespace {

Error entry_error(const std::string& name, const std::string& what) {
    return Error{"the archive entry `" + name + "` " + what};
}

bool is_well_formed_utf8(std::string_view text) {
    std::string checked;
    text::append_well_formed_utf8(checked, text);
    return checked == text;
}

// Either separator counts: Windows takes a backslash as one.
bool leaves_folder(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') return true;
    std::size_t start = 0;
    while (start <= name.size()) {
        const auto end = name.find_first_of("/\\", start);
        const auto part = name.substr(start, end == std::string_view::npos ? end : end - start);
        if (part == "..") return true;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return false;
}

Status check_entry(const formats::ZipEntry& entry) {
    const std::string& name = entry.name;
    if (leaves_folder(name)) {
        return entry_error(name, "would be written outside the update folder");
    }
    // A drive ("C:x"), a stream ("setup.exe:x") or a backslash mean something else on Windows
    // than the archive says.
    if (name.find_first_of(std::string_view(":\\\0", 3)) != std::string::npos) {
        return entry_error(name, "is not a plain relative path");
    }
    if (!is_well_formed_utf8(name)) return entry_error(name, "has a name that is not UTF-8 text");
    switch (entry.type) {
        case formats::ZipEntry::Type::file:
        case formats::ZipEntry::Type::folder:
            return {};
        case formats::ZipEntry::Type::link:
            return entry_error(name, "is a link, which an update does not unpack");
        case formats::ZipEntry::Type::other:
            break;
    }
    return entry_error(name, "is not a file, folder or link");
}

std::filesystem::path path_of(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

Error expands_beyond(std::uintmax_t byte_limit) {
    return Error{"the archive expands to more than " + std::to_string(byte_limit) + " bytes"};
}

}  // namespace

Status extract_zip(std::span<const std::uint8_t> archive, const std::filesystem::path& folder,
                   std::uintmax_t byte_limit) {
    auto entries = formats::read_zip_directory(archive);
    if (!entries) return entries.error();
    // Every entry is judged before anything is written.
    for (const auto& entry : *entries) {
        if (auto checked = check_entry(entry); !checked) return checked;
    }
    std::uintmax_t written = 0;
    for (const auto& entry : *entries) {
        const auto target = folder / path_of(entry.name);
        std::error_code error;
        if (entry.type == formats::ZipEntry::Type::folder) {
            std::filesystem::create_directories(target, error);
            if (error) return entry_error(entry.name, "cannot be made: " + error.message());
            continue;
        }
        // The declared size bounds what inflating it may produce.
        if (entry.size > byte_limit - written) return expands_beyond(byte_limit);
        auto data = formats::read_zip_entry(archive, entry);
        if (!data) return data.error();
        written += data->size();
        std::filesystem::create_directories(target.parent_path(), error);
        if (error) return entry_error(entry.name, "cannot be made: " + error.message());
        if (auto stored = write_new_file(target, *data); !stored) return stored;
    }
    return {};
}

}  // namespace ostrelka::update
