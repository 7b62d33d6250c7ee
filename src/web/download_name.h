// The name a download is saved under in the Downloads folder: pure rules over a claim function, so
// they can be tested without a web engine.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell_interface/shell_context.h"
#include "url/url.h"

namespace ostrelka::web {

inline constexpr char kFallbackDownloadName[] = "indirme";

// The proposed name; else the proposed path's file-name part; else the source path's last encoded
// segment when it holds a dot; else "indirme". "." and ".." are never names: they would leave the
// folder.
std::string choose_base_name(const DownloadStart& download);

// Replaces "/", "\" and ":" by "_"; leaves out control characters and bidirectional controls and
// then the leading dots and dashes; ill-formed UTF-8 becomes U+FFFD. Nothing left is "indirme".
std::string make_safe_name(std::string_view name);

struct SplitName {
    std::string stem;
    std::string extension_part;  // "" or "." followed by the extension
};
SplitName split_name(std::string_view safe_name);

// "rapor (2).pdf" from {"rapor", ".pdf"} and 2.
std::string numbered_name(const SplitName& name, std::uint64_t number);

// What claiming a path on disk gave: ours now, already there, or impossible (no such folder,
// no permission...).
enum class ClaimResult { claimed, taken, failed };
using PathClaim = std::function<ClaimResult(const std::string& path)>;

// Claims the plain name in `folder`, else "stem (1).ext", "stem (2).ext", ... without an upper
// limit, so an existing file is never reused. Nothing when a claim fails outright.
std::optional<std::string> claim_download_path(const std::string& folder,
                                               const std::string& safe_name,
                                               const PathClaim& claim);

// Creates `path` exclusively, so two downloads never get the same file and nothing that exists
// (not even a dangling link) is overwritten.
ClaimResult claim_file_on_disk(const std::string& path);

}  // namespace ostrelka::web
