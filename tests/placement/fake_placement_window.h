// A window whose state the test sets and whose placement commands are recorded in order.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "placement/placement_window.h"

namespace ostrelka::placement::testing {

class FakePlacementWindow : public PlacementWindow {
  public:
    explicit FakePlacementWindow(std::string label) : label_(std::move(label)) {}

    const std::string& label() const override { return label_; }

    Expected<Size> inner_size() const override { return query(size); }
    Expected<Position> outer_position() const override { return query(position); }
    Expected<bool> is_maximized() const override { return query(maximized); }
    Expected<bool> is_minimized() const override { return query(minimized); }
    Expected<bool> is_visible() const override { return query(visible); }
    Expected<bool> is_decorated() const override { return query(decorated); }
    Expected<bool> is_fullscreen() const override { return query(fullscreen); }
    Expected<std::vector<Monitor>> monitors() const override { return query(screens); }

    Status set_decorated(bool value) override {
        return command(std::string("decorated ") + (value ? "true" : "false"));
    }
    Status set_outer_position(Position value) override {
        auto status =
            command("position " + std::to_string(value.x) + "," + std::to_string(value.y));
        if (on_position) on_position(value);
        return status;
    }
    Status set_inner_size(Size value) override {
        return command("size " + std::to_string(value.width) + "x" + std::to_string(value.height));
    }
    Status maximize() override { return command("maximize"); }
    Status set_fullscreen(bool value) override {
        return command(std::string("fullscreen ") + (value ? "true" : "false"));
    }
    Status show() override { return command("show"); }
    Status set_focus() override { return command("focus"); }

    Size size{1360, 860};
    Position position{280, 110};
    bool maximized = false;
    bool minimized = false;
    bool visible = true;
    bool decorated = true;
    bool fullscreen = false;
    std::vector<Monitor> screens{{{0, 0}, {1920, 1080}}};

    bool queries_fail = false;
    std::string failing_command;  // the first word of a command that fails, e.g. "size"
    std::function<void(Position)> on_position;  // a window system that reports moves at once
    std::vector<std::string> commands;

  private:
    template <class T>
    Expected<T> query(const T& value) const {
        if (queries_fail) return Error{"window gone"};
        return value;
    }
    Status command(std::string text) {
        const bool fails = !failing_command.empty() && text.starts_with(failing_command);
        commands.push_back(std::move(text));
        if (fails) return Error{"window gone"};
        return {};
    }

    std::string label_;
};

}  // namespace ostrelka::placement::testing
