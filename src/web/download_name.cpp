#include "web/download_name.h"

#include "text/utf8.h"

namespace ostrelka::web {
namespace {

std::string_view after_last_slash(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Characters a name shown to the user may not hold: control characters would break the notice's
// lines, and bidirectional controls make "rapor\u202Efdp.sh" look like "raporhs.pdf".
bool is_hidden_control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool is_usable_name(std::string_view name) {
    return !name.empty() && name != "." && name != "..";
}

}  // namespace

std::string choose_base_name(const DownloadStart& download) {
    if (is_usable_name(download.proposed_name)) return download.proposed_name;
    const auto proposed = after_last_slash(download.proposed_path);
    if (is_usable_name(proposed)) return std::string(proposed);
    const auto& source = download.source;
    if (source && !source->has_opaque_path()) {
        const auto path = source->pathname();
        const auto segment = after_last_slash(path);
        if (is_usable_name(segment) && segment.find('.') != std::string_view::npos) {
            return std::string(segment);
        }
    }
    return kFallbackDownloadName;
}

std::string make_safe_name(std::string_view name) {
    std::string safe;
    for (std::size_t i = 0; i < name.size();) {
        const auto decoded = text::decode_next(name.substr(i));
        const auto c = decoded.value;
        if (c == '/' || c == '\\' || c == ':') {
            safe += '_';
        } else if (!decoded.well_formed) {
            safe += text::kReplacementCharacter;
        } else if (!is_hidden_control(c)) {
            safe += name.substr(i, decoded.length);
        }
        i += decoded.length;
    }
    // A leading dot hides the file; a leading dash makes it an option to the commands it meets.
    const auto first_kept = safe.find_first_not_of(".-");
    return first_kept == std::string::npos ? std::string(kFallbackDownloadName)
                                           : safe.substr(first_kept);
}

SplitName split_name(std::string_view safe_name) {
    const auto dot = safe_name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return {safe_name.empty() ? kFallbackDownloadName : std::string(safe_name), ""};
    }
    return {std::string(safe_name.substr(0, dot)), std::string(safe_name.substr(dot))};
}

std::string numbered_name(const SplitName& name, std::uint64_t number) {
    return name.stem + " (" + std::to_string(number) + ")" + name.extension_part;
}

std::optional<std::string> claim_download_path(const std::string& folder,
                                               const std::string& safe_name,
                                               const PathClaim& claim) {
    const auto split = split_name(safe_name);
    std::string path = folder + "/" + safe_name;
    // Every attempt is a new name, and only "taken" goes on, so the folder's finite contents end
    // it.
    for (std::uint64_t number = 1;; ++number) {
        switch (claim(path)) {
            case ClaimResult::claimed:
                return path;
            case ClaimResult::failed:
                return std::nullopt;
            case ClaimResult::taken:
                break;
        }
        path = folder + "/" + numbered_name(split, number);
    }
}

}  // namespace ostrelka::web
