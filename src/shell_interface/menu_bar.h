// The application menu as plain data: what the core builds and the shell shows on every window.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ostrelka::menu {

// A keyboard shortcut: "A".."Z", "0".."9", "[", "]", "=", "-" or "F4". A letter is the key that
// writes it in the active layout; the others are keys by their position on the keyboard, whatever
// the layout writes there.
struct Accelerator {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    std::string key;

    friend bool operator==(const Accelerator&, const Accelerator&) = default;
};

// Chosen by the user, it sends its identifier to the menu handler.
struct NormalEntry {
    std::string identifier;
    std::string text;
    std::optional<Accelerator> shortcut;

    friend bool operator==(const NormalEntry&, const NormalEntry&) = default;
};

// Entries whose text, shortcut and behaviour belong to the shell, not to the menu handler.
enum class StandardAction {
    close_window,
    quit,
    undo,
    redo,
    cut,
    copy,
    paste,
    select_all,
    minimize,
    maximize,
    full_screen,
};

struct StandardEntry {
    StandardAction action;

    friend bool operator==(const StandardEntry&, const StandardEntry&) = default;
};

struct Separator {
    friend bool operator==(const Separator&, const Separator&) = default;
};

using MenuEntry = std::variant<NormalEntry, StandardEntry, Separator>;

struct Submenu {
    std::string title;
    std::vector<MenuEntry> entries;
};

struct MenuBar {
    std::vector<Submenu> submenus;
};

}  // namespace ostrelka::menu
