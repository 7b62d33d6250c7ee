/*
 * Keeps one record per window label in records_, guarded by records_mutex_, and fills it from
 * three paths: restore() applies or seeds a record when a window appears, window_moved() and
 * window_resized() follow changes, and refresh() reads the live state at close and before saving.
 * restore_mutex_ lets one restore run at a time, and restoring_ makes the event handlers drop what
 * a restore itself causes.
 */
#include "placement/placement_tracker.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace ostrelka::placement {
namespace {

struct WindowState {
    Size size;
    Position position;
    bool maximized = false;
    bool minimized = false;
    bool visible = false;
    bool decorated = false;
    bool fullscreen = false;
};

// Every property is read before any is used; one failed call gives nothing, so no caller acts on
// half a state.
std::optional<WindowState> read_state(const PlacementWindow& window) {
    auto size = window.inner_size();
    auto position = window.outer_position();
    auto maximized = window.is_maximized();
    auto minimized = window.is_minimized();
    auto visible = window.is_visible();
    auto decorated = window.is_decorated();
    auto fullscreen = window.is_fullscreen();
    if (!size || !position || !maximized || !minimized || !visible || !decorated || !fullscreen) {
        return std::nullopt;
    }
    return WindowState{*size, *position, *maximized, *minimized, *visible, *decorated, *fullscreen};
}

// Half-open: a point on a monitor's right or bottom edge is outside it. 64-bit sums keep origin
// plus size from overflowing.
bool contains(const Monitor& monitor, std::int64_t x, std::int64_t y) {
    const std::int64_t left = monitor.origin.x;
    const std::int64_t top = monitor.origin.y;
    return x >= left && x < left + monitor.size.width && y >= top && y < top + monitor.size.height;
}

// Only the four corners are tested. E.g. x = -500, width 400 puts every corner at x -500 or -100,
// so a monitor starting at x 0 contains none and apply() leaves the position alone.
bool touches_a_monitor(const PlacementRecord& record, const std::vector<Monitor>& monitors) {
    const std::int64_t left = record.x;
    const std::int64_t top = record.y;
    const std::int64_t right = left + record.width;
    const std::int64_t bottom = top + record.height;
    for (const auto& monitor : monitors) {
        if (contains(monitor, left, top) || contains(monitor, right, top) ||
            contains(monitor, left, bottom) || contains(monitor, right, bottom)) {
            return true;
        }
    }
    return false;
}

// Stops at the first failing call and returns it, leaving the later settings unapplied.
Status apply(PlacementWindow& window, const PlacementRecord& record) {
    if (auto done = window.set_decorated(record.decorated); !done) return done;
    auto monitors = window.monitors();
    if (!monitors) return monitors.error();
    if (touches_a_monitor(record, *monitors)) {
        // A maximized window's x/y is where maximizing put it; its normal place is prev_x/prev_y.
        const Position target = record.maximized ? Position{record.prev_x, record.prev_y}
                                                 : Position{record.x, record.y};
        if (auto done = window.set_outer_position(target); !done) return done;
    }
    if (auto done = window.set_inner_size({record.width, record.height}); !done) return done;
    if (record.maximized) {
        if (auto done = window.maximize(); !done) return done;
    }
    if (auto done = window.set_fullscreen(record.fullscreen); !done) return done;
    if (record.visible) {
        if (auto done = window.show(); !done) return done;
        if (auto done = window.set_focus(); !done) return done;
    }
    return {};
}

}  // namespace

PlacementTracker::PlacementTracker(PlacementRecords loaded) : records_(std::move(loaded)) {}

void PlacementTracker::restore(PlacementWindow& window) {
    const std::string& label = window.label();
    {
        std::lock_guard restore_lock(restore_mutex_);
        restoring_ = true;
        std::optional<PlacementRecord> stored;
        {
            std::lock_guard lock(records_mutex_);
            // Copied out so the window calls below run without records_mutex_ held.
            if (auto found = records_.find(label); found != records_.end()) stored = found->second;
        }
        // A record of defaults only, such as one the try_emplace below left, counts as none and is
        // replaced by the live state.
        if (stored && !stored->is_empty()) {
            (void)apply(window, *stored);
        } else if (auto state = read_state(window)) {
            // prev_x/prev_y start equal to x/y, as no move has been seen yet.
            const PlacementRecord current{state->size.width, state->size.height, state->position.x,
                                          state->position.y, state->position.x,  state->position.y,
                                          state->maximized,  state->visible,     state->decorated,
                                          state->fullscreen};
            {
                std::lock_guard lock(records_mutex_);
                records_[label] = current;
            }
            if (window.show()) (void)window.set_focus();
        }
        restoring_ = false;
    }
    // Every window that went through a restore has a record, so the exit saves it.
    std::lock_guard lock(records_mutex_);
    // Keeps any existing record; a default one is added only when none existed and the state could
    // not be read.
    records_.try_emplace(label);
}

void PlacementTracker::window_moved(PlacementWindow& window, Position position) {
    if (restoring_) return;
    auto minimized = window.is_minimized();
    // A minimized window's positions, or any when that state is unknown, are dropped.
    if (!minimized || *minimized) return;
    std::lock_guard lock(records_mutex_);
    auto& record = records_[window.label()];
    // The window system repeats positions we already hold (a restore's own moves arrive late);
    // only a real change may push the old position into prev_x/prev_y.
    if (record.x == position.x && record.y == position.y) return;
    // Moves while maximized count too: x = 100 then maximizing to 0 gives x = 0, prev_x = 100, the
    // place apply() restores.
    record.prev_x = std::exchange(record.x, position.x);
    record.prev_y = std::exchange(record.y, position.y);
}

void PlacementTracker::window_resized(PlacementWindow& window, Size size) {
    if (restoring_) return;
    auto maximized = window.is_maximized();
    auto minimized = window.is_minimized();
    // Only the normal state's size is kept; it is dropped while maximized or minimized, or when
    // either is unknown.
    if (!maximized || !minimized || *maximized || *minimized) return;
    std::lock_guard lock(records_mutex_);
    auto& record = records_[window.label()];
    record.width = size.width;
    record.height = size.height;
}

void PlacementTracker::close_requested(PlacementWindow& window) {
    refresh(window);
}

void PlacementTracker::refresh(PlacementWindow& window) {
    auto state = read_state(window);
    if (!state) return;
    std::lock_guard lock(records_mutex_);
    auto& record = records_[window.label()];
    record.maximized = state->maximized;
    record.fullscreen = state->fullscreen;
    record.decorated = state->decorated;
    record.visible = state->visible;
    // The flags are always taken, size and position only in the normal state, so a window closed
    // maximized keeps its last normal size.
    if (state->maximized || state->minimized) return;
    // A zero width or height keeps the stored size.
    if (state->size.width > 0 && state->size.height > 0) {
        record.width = state->size.width;
        record.height = state->size.height;
    }
    // Unlike window_moved, this overwrites x/y without touching prev_x/prev_y.
    record.x = state->position.x;
    record.y = state->position.y;
}

PlacementRecords PlacementTracker::records_for_save(
    const std::vector<PlacementWindow*>& open_windows) {
    for (auto* window : open_windows) refresh(*window);
    return records();
}

PlacementRecords PlacementTracker::records() const {
    std::lock_guard lock(records_mutex_);
    return records_;
}

}  // namespace ostrelka::placement
