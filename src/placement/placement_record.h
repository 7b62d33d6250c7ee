// What is remembered about one window between runs, keyed by the window's label.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace ostrelka::placement {

// Sizes are inner (client-area) sizes of the last normal state; positions are the outer frame's
// top-left corner. All in physical pixels.
struct PlacementRecord {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t prev_x = 0;  // where the window was before its last move: the normal position
    std::int32_t prev_y = 0;  // of a window that a maximize has moved
    bool maximized = false;
    bool visible = true;
    bool decorated = true;
    bool fullscreen = false;

    bool operator==(const PlacementRecord&) const = default;

    // A record holding only the defaults carries no placement and counts as no record.
    bool is_empty() const { return *this == PlacementRecord{}; }
};

using PlacementRecords = std::map<std::string, PlacementRecord>;

// The record's fields with their file keys, in the order the file lists them.
using PlacementField = std::variant<std::uint32_t PlacementRecord::*,
                                    std::int32_t PlacementRecord::*, bool PlacementRecord::*>;
struct NamedPlacementField {
    std::string_view key;
    PlacementField member;
};
inline constexpr std::array<NamedPlacementField, 10> kPlacementFields{{
    {"width", &PlacementRecord::width},
    {"height", &PlacementRecord::height},
    {"x", &PlacementRecord::x},
    {"y", &PlacementRecord::y},
    {"prev_x", &PlacementRecord::prev_x},
    {"prev_y", &PlacementRecord::prev_y},
    {"maximized", &PlacementRecord::maximized},
    {"visible", &PlacementRecord::visible},
    {"decorated", &PlacementRecord::decorated},
    {"fullscreen", &PlacementRecord::fullscreen},
}};

}  // namespace ostrelka::placement
