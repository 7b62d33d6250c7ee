#include "update/debian_control.h"

#include <algorithm>

namespace ostrelka::update {
namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (is_blank(text.front()) || text.front() == '\r')) text.remove_prefix(1);
    while (!text.empty() && (is_blank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

bool same_name(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::optional<std::string> debian_control_field(std::string_view control, std::string_view field) {
    std::optional<std::string> value;
    bool in_paragraph = false;
    while (!control.empty()) {
        const auto end = control.find('\n');
        const auto line = control.substr(0, end);
        control.remove_prefix(end == std::string_view::npos ? control.size() : end + 1);
        if (trimmed(line).empty()) {
            if (in_paragraph) break;  // the first paragraph has ended
            continue;
        }
        in_paragraph = true;
        if (is_blank(line.front())) {
            if (value) *value += "\n" + std::string(trimmed(line));
            continue;
        }
        if (value) break;  // the field's value has ended
        if (line.front() == '#') continue;
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        if (same_name(line.substr(0, colon), field))
            value = std::string(trimmed(line.substr(colon + 1)));
    }
    return value;
}

}  // namespace ostrelka::update
