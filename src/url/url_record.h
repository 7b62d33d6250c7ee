// A URL as the parser builds it, component by component, before it is serialized.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace ostrelka::url {

// A list of path segments kept as its serialization, each segment preceded by "/", so that
// cloning a base's path and serializing are plain string copies.
class PathList {
  public:
    PathList() = default;
    explicit PathList(std::string serialization) : text_(std::move(serialization)) {}

    bool empty() const { return text_.empty(); }
    std::string_view first() const {
        if (empty()) return {};
        const std::size_t end = text_.find('/', 1);
        return std::string_view(text_).substr(1, end == std::string::npos ? end : end - 1);
    }
    void append(std::string_view segment) {
        text_ += '/';
        text_ += segment;
    }
    void remove_last() {
        if (!empty()) text_.erase(text_.rfind('/'));
    }
    void clear() { text_.clear(); }
    const std::string& serialization() const { return text_; }

  private:
    std::string text_;
};

struct UrlRecord {
    std::string scheme;
    bool special = false;
    std::string username;
    std::string password;
    std::optional<std::string> host;  // serialized
    std::optional<std::uint16_t> port;
    PathList path;
    std::optional<std::string> opaque_path;  // set instead of `path` for URLs like "mailto:x"
    std::optional<std::string> query;
    std::optional<std::string> fragment;
};

}  // namespace ostrelka::url
