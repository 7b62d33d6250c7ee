#include "menu/accelerator.h"

#include <vector>

namespace ostrelka::menu {
namespace {

bool is_bindable_key(std::string_view key) {
    if (key == "F4") return true;
    if (key.size() != 1) return false;
    char c = key[0];
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '[' || c == ']' || c == '=' ||
           c == '-';
}

std::vector<std::string_view> split_on_plus(std::string_view text) {
    std::vector<std::string_view> parts;
    for (;;) {
        auto plus = text.find('+');
        parts.push_back(text.substr(0, plus));
        if (plus == std::string_view::npos) return parts;
        text.remove_prefix(plus + 1);
    }
}

// Sets the modifier named by `name`; false when the name is unknown or already given.
bool add_modifier(Accelerator& accelerator, std::string_view name) {
    bool* flag = nullptr;
    if (name == "CmdOrCtrl" || name == "Ctrl") {
        flag = &accelerator.ctrl;
    } else if (name == "Shift") {
        flag = &accelerator.shift;
    } else if (name == "Alt") {
        flag = &accelerator.alt;
    }
    if (flag == nullptr || *flag) return false;
    *flag = true;
    return true;
}

}  // namespace

Expected<Accelerator> parse_accelerator(std::string_view notation) {
    auto parts = split_on_plus(notation);
    Accelerator accelerator;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        if (!add_modifier(accelerator, parts[i])) {
            return Error{"unknown or repeated modifier in shortcut \"" + std::string(notation) +
                         "\""};
        }
    }
    if (!is_bindable_key(parts.back())) {
        return Error{"unknown key in shortcut \"" + std::string(notation) + "\""};
    }
    accelerator.key = std::string(parts.back());
    return accelerator;
}

std::string accelerator_text(const Accelerator& accelerator) {
    std::string text;
    if (accelerator.ctrl) text += "Ctrl+";
    if (accelerator.shift) text += "Shift+";
    if (accelerator.alt) text += "Alt+";
    return text + accelerator.key;
}

}  // namespace ostrelka::menu
