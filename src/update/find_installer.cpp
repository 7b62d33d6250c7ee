#include "update/find_installer.h"

#include <algorithm>
#include <string>
#include <vector>

namespace ostrelka::update {

std::optional<std::filesystem::path> find_installer(
    const std::filesystem::path& folder, const std::vector<std::string_view>& extensions) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
        if (item.is_regular_file(error)) files.push_back(item.path());
    }
    // Listing order is the file system's; name order makes the choice the same everywhere.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        // UTF-8 on every system: Windows' narrow form of a path is the ANSI code page.
        const std::u8string extension = file.extension().u8string();
        for (auto wanted : extensions) {
            if (extension.size() == wanted.size() + 1 &&
                std::equal(wanted.begin(), wanted.end(), extension.begin() + 1,
                           [](char a, char8_t b) { return static_cast<char8_t>(a) == b; })) {
                return file;
            }
        }
    }
    return std::nullopt;
}

}  // namespace ostrelka::update
