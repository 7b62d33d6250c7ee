// What window placement needs from a live window. The Qt shell implements it; every value is in
// physical pixels, and every call may fail once the window is going away.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/expected.h"

namespace ostrelka::placement {

struct Position {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const Position&) const = default;
};

struct Size {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const Size&) const = default;
};

struct Monitor {
    Position origin;
    Size size;
};

class PlacementWindow {
  public:
    virtual ~PlacementWindow() = default;

    virtual const std::string& label() const = 0;

    virtual Expected<Size> inner_size() const = 0;
    virtual Expected<Position> outer_position() const = 0;
    virtual Expected<bool> is_maximized() const = 0;
    virtual Expected<bool> is_minimized() const = 0;
    virtual Expected<bool> is_visible() const = 0;
    virtual Expected<bool> is_decorated() const = 0;
    virtual Expected<bool> is_fullscreen() const = 0;
    virtual Expected<std::vector<Monitor>> monitors() const = 0;

    virtual Status set_decorated(bool decorated) = 0;
    virtual Status set_outer_position(Position position) = 0;
    virtual Status set_inner_size(Size size) = 0;
    virtual Status maximize() = 0;
    virtual Status set_fullscreen(bool fullscreen) = 0;
    virtual Status show() = 0;
    virtual Status set_focus() = 0;
};

}  // namespace ostrelka::placement
