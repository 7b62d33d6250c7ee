#include "menu/standard_entry.h"

namespace ostrelka::menu {
namespace {

Accelerator ctrl(std::string key) {
    return {.ctrl = true, .key = std::move(key)};
}

}  // namespace

StandardEntryLook standard_entry_look(StandardAction action) {
    switch (action) {
        case StandardAction::close_window:
            return {"Close", Accelerator{.alt = true, .key = "F4"}};
        case StandardAction::quit:
            return {"&Exit", std::nullopt};
        case StandardAction::undo:
            return {"Undo", ctrl("Z")};
        case StandardAction::redo:
            return {"Redo", ctrl("Y")};
        case StandardAction::cut:
            return {"Cu&t", ctrl("X")};
        case StandardAction::copy:
            return {"&Copy", ctrl("C")};
        case StandardAction::paste:
            return {"&Paste", ctrl("V")};
        case StandardAction::select_all:
            return {"Select &All", ctrl("A")};
        case StandardAction::minimize:
            return {"&Minimize", ctrl("M")};
        case StandardAction::maximize:
            return {"Ma&ximize", std::nullopt};
        case StandardAction::full_screen:
            return {"Toggle Full Screen", std::nullopt, false};
    }
    return {};
}

}  // namespace ostrelka::menu
