/*
 * Finds, reads and writes the placement file. Loading takes the bytes of a regular file only and
 * gives them to the strict parser, turning every failure into an empty map; saving creates the
 * folder chain and hands the formatted text to the atomic replace.
 */
#include "placement/placement_storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "common/identity.h"
#include "placement/atomic_file.h"
#include "placement/placement_codec.h"

namespace ostrelka::placement {
namespace {

constexpr char kFileName[] = ".window-state.json";

// Null, empty and relative values all count as unset, so nothing resolves against the working
// folder.
std::optional<std::filesystem::path> absolute_folder(const char* value) {
    if (value == nullptr || *value == '\0') return std::nullopt;
    std::filesystem::path folder(value);
    if (!folder.is_absolute()) return std::nullopt;
    return folder;
}

// Reads a regular file only: a FIFO or device at this path must not stall the start.
std::optional<std::string> read_regular_file(const std::filesystem::path& file) {
    // O_NONBLOCK keeps open() from hanging on a FIFO with no writer; fstat then turns away
    // anything but a regular file before reading.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> content;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        std::string text;
        char buffer[65536];
        for (;;) {
            const ssize_t count = ::read(fd, buffer, sizeof buffer);
            // Content is set only at end of file; a read error after some data gives nothing, so a
            // half-read file never reaches the parser.
            if (count == 0) {
                content = std::move(text);
                break;
            }
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) break;
            text.append(buffer, static_cast<std::size_t>(count));
        }
    }
    ::close(fd);
    return content;
}

}  // namespace

std::optional<std::filesystem::path> placement_file_path(const char* xdg_config_home,
                                                         const char* home) {
    auto config = absolute_folder(xdg_config_home);
    if (!config) {
        auto home_folder = absolute_folder(home);
        if (!home_folder) return std::nullopt;
        // E.g. HOME=/home/u with no usable XDG_CONFIG_HOME gives /home/u/.config.
        config = *home_folder / ".config";
    }
    return *config / identity::kIdentifier / kFileName;
}

PlacementRecords load_placement_file(const std::filesystem::path& file) {
    auto text = read_regular_file(file);
    if (!text) return {};
    auto records = parse_placement_records(*text);
    if (!records) return {};
    return std::move(*records);
}

Status save_placement_file(const std::filesystem::path& file, const PlacementRecords& records) {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error)
        return Error{"cannot create " + file.parent_path().string() + ": " + error.message()};
    return replace_file_atomically(file, format_placement_records(records));
}

}  // namespace ostrelka::placement
