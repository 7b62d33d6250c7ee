// The release manifest an update endpoint answers with: JSON reading (duplicate keys refused) and
// the manifest's rules.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/expected.h"
#include "formats/rfc3339.h"
#include "url/url.h"
#include "version/semver.h"

namespace ostrelka::update {

// Where one platform's package is and its minisign signature.
struct ReleaseEntry {
    url::Url url;
    std::string signature;
};

struct Manifest {
    version::SemanticVersion version;
    std::optional<std::string> notes;
    std::optional<formats::DateTime> pub_date;
    // One entry for every platform (top-level "url" and "signature"), or entries by platform key.
    std::variant<std::map<std::string, ReleaseEntry>, ReleaseEntry> entries;
};

// A response body read as JSON, with the first repeated key that the manifest rules refuse.
struct ManifestJson {
    nlohmann::json value;
    std::optional<std::string> duplicate_field;
};

// Fails with the JSON reader's description when the body is not JSON (or nests too deeply).
Expected<ManifestJson> parse_manifest_json(std::string_view body);

// Applies the manifest rules; fails with the description of the first rule broken.
Expected<Manifest> read_manifest(const ManifestJson& json);

// The entry for this platform: the first candidate key present, or the shared entry.
Expected<ReleaseEntry> select_release_entry(const Manifest& manifest,
                                            const std::vector<std::string>& candidate_keys);

}  // namespace ostrelka::update
