#include "update/manifest.h"

#include <array>
#include <utility>

namespace ostrelka::update {
namespace {

using nlohmann::json;

// Deeper JSON than any manifest needs is refused before it can exhaust memory or stack.
constexpr std::size_t kMaxNesting = 64;

constexpr std::array<std::string_view, 7> kManifestKeys = {
    "version", "name", "notes", "pub_date", "platforms", "url", "signature"};

bool is_manifest_key(std::string_view key) {
    for (auto listed : kManifestKeys) {
        if (listed == key) return true;
    }
    return false;
}

// Builds the document like the library's own DOM reader, and notes the first key that appears
// twice where the manifest rules care: at the top, among the platform keys, in a platform entry.
class ManifestSaxReader : public nlohmann::json_sax<json> {
  public:
    bool null() override { return add(json(nullptr)); }
    bool boolean(bool value) override { return add(json(value)); }
    bool number_integer(number_integer_t value) override { return add(json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return add(json(value)); }
    bool number_float(number_float_t value, const string_t&) override { return add(json(value)); }
    bool string(string_t& value) override { return add(json(std::move(value))); }
    bool binary(binary_t& value) override { return add(json::binary(std::move(value))); }

    bool start_object(std::size_t) override { return open(json::object()); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(json::array()); }
    bool end_array() override { return close(); }

    bool key(string_t& key) override {
        const json& object = *open_.back().value;
        if (object.contains(key)) note_duplicate(key);
        if (open_.size() == 1 && (key == "version" || key == "name") &&
            object.contains(key == "version" ? "name" : "version")) {
            note_duplicate("version");
        }
        key_ = std::move(key);
        return true;
    }

    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& error) override {
        error_ = error.what();
        return false;
    }

    json root;
    std::optional<std::string> duplicate;
    std::string error_;

  private:
    struct OpenContainer {
        json* value;
        std::string key;  // under which it sits in its parent object; empty otherwise
    };

    bool add(json value) { return place(std::move(value)) != nullptr; }

    json* place(json value) {
        if (open_.empty()) {
            root = std::move(value);
            return &root;
        }
        json& parent = *open_.back().value;
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        json& slot = parent[key_];
        slot = std::move(value);
        return &slot;
    }

    bool open(json container) {
        if (open_.size() >= kMaxNesting) {
            error_ = "JSON nested more than " + std::to_string(kMaxNesting) + " levels deep";
            return false;
        }
        std::string key = !open_.empty() && open_.back().value->is_object() ? key_ : "";
        open_.push_back({place(std::move(container)), std::move(key)});
        return true;
    }

    bool close() {
        open_.pop_back();
        return true;
    }

    void note_duplicate(const std::string& key) {
        if (duplicate) return;
        const bool in_platforms = open_.size() >= 2 && open_[1].key == "platforms" &&
                                  open_[0].value->is_object() && open_[1].value->is_object();
        const bool relevant =
            (open_.size() == 1 && is_manifest_key(key)) || (open_.size() == 2 && in_platforms) ||
            (open_.size() == 3 && in_platforms && (key == "url" || key == "signature"));
        if (relevant) duplicate = key;
    }

    std::vector<OpenContainer> open_;
    std::string key_;
};

std::string type_name(const json& value) {
    return value.type_name();
}

Error wrong_type(std::string_view what, const json& value, std::string_view expected) {
    return Error{"invalid type for " + std::string(what) + ": " + type_name(value) + ", expected " +
                 std::string(expected)};
}

// A listed optional string key; JSON null counts as absent.
Expected<std::optional<std::string>> optional_string(const json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return std::optional<std::string>{};
    if (!found->is_string()) return wrong_type("`" + std::string(key) + "`", *found, "a string");
    return std::optional<std::string>{found->get<std::string>()};
}

Expected<url::Url> absolute_url(const std::string& text, std::string_view what) {
    auto parsed = url::Url::parse(text);
    if (!parsed)
        return Error{"invalid URL in " + std::string(what) + ": " + parsed.error().message};
    return parsed;
}

Expected<ReleaseEntry> read_platform_entry(const std::string& platform, const json& entry) {
    const std::string what = "platform `" + platform + "`";
    if (!entry.is_object()) return wrong_type(what, entry, "an object");
    for (const char* key : {"url", "signature"}) {
        if (!entry.contains(key)) return Error{"missing field `" + std::string(key) + "`"};
    }
    const json& address = entry.at("url");
    const json& signature = entry.at("signature");
    if (!address.is_string()) return wrong_type("`url` of " + what, address, "a string");
    if (!signature.is_string()) return wrong_type("`signature` of " + what, signature, "a string");
    auto parsed = absolute_url(address.get<std::string>(), "`url` of " + what);
    if (!parsed) return parsed.error();
    return ReleaseEntry{std::move(*parsed), signature.get<std::string>()};
}

}  // namespace

Expected<ManifestJson> parse_manifest_json(std::string_view body) {
    ManifestSaxReader reader;
    if (!json::sax_parse(body, &reader)) return Error{reader.error_};
    return ManifestJson{std::move(reader.root), std::move(reader.duplicate)};
}

Expected<Manifest> read_manifest(const ManifestJson& document) {
    const json& object = document.value;
    if (!object.is_object()) return wrong_type("the release manifest", object, "an object");
    if (document.duplicate_field) {
        return Error{"duplicate field `" + *document.duplicate_field + "`"};
    }

    const char* version_key = object.contains("version") ? "version" : "name";
    if (!object.contains(version_key)) return Error{"missing field `version`"};
    const json& version_value = object.at(version_key);
    if (!version_value.is_string()) return wrong_type("`version`", version_value, "a string");
    auto version = version::SemanticVersion::parse(
        version::strip_leading_v(version_value.get_ref<const std::string&>()));
    if (!version) return version.error();

    auto notes = optional_string(object, "notes");
    if (!notes) return notes.error();
    auto pub_date_text = optional_string(object, "pub_date");
    if (!pub_date_text) return pub_date_text.error();
    std::optional<formats::DateTime> pub_date;
    if (*pub_date_text) {
        auto parsed = formats::parse_rfc3339(**pub_date_text);
        if (!parsed) return Error{"invalid value for `pub_date`: " + parsed.error().message};
        pub_date = *parsed;
    }

    Manifest manifest{std::move(*version), std::move(*notes), pub_date, {}};
    const auto platforms = object.find("platforms");
    if (platforms != object.end() && !platforms->is_null()) {
        if (!platforms->is_object()) return wrong_type("`platforms`", *platforms, "an object");
        std::map<std::string, ReleaseEntry> entries;
        for (const auto& [platform, entry] : platforms->items()) {
            auto read = read_platform_entry(platform, entry);
            if (!read) return read.error();
            entries.emplace(platform, std::move(*read));
        }
        manifest.entries = std::move(entries);
        return manifest;
    }

    auto address = optional_string(object, "url");
    if (!address) return address.error();
    auto signature = optional_string(object, "signature");
    if (!signature) return signature.error();
    if (!*address) return Error{"the `url` field was not set on the updater response"};
    if (!*signature) return Error{"the `signature` field was not set on the updater response"};
    auto parsed = absolute_url(**address, "`url`");
    if (!parsed) return parsed.error();
    manifest.entries = ReleaseEntry{std::move(*parsed), std::move(**signature)};
    return manifest;
}

Expected<ReleaseEntry> select_release_entry(const Manifest& manifest,
                                            const std::vector<std::string>& candidate_keys) {
    if (const auto* shared = std::get_if<ReleaseEntry>(&manifest.entries)) return *shared;
    const auto& entries = std::get<std::map<std::string, ReleaseEntry>>(manifest.entries);
    for (const auto& key : candidate_keys) {
        if (auto found = entries.find(key); found != entries.end()) return found->second;
    }
    std::string listed = "[";
    for (const auto& key : candidate_keys) {
        if (listed.size() > 1) listed += ", ";
        listed += "\"" + key + "\"";
    }
    listed += "]";
    return Error{"None of the fallback platforms `" + listed +
                 "` were found in the response `platforms` object"};
}

}  // namespace ostrelka::update
