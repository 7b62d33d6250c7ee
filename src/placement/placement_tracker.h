// The placement records of a run: restored into each new window, kept up to date while windows
// move and resize, and handed over for saving at an orderly exit.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "placement/placement_record.h"
#include "placement/placement_window.h"

namespace ostrelka::placement {

class PlacementTracker {
  public:
    explicit PlacementTracker(PlacementRecords loaded);

    // Applies the window's record: decorations, position (only when the stored rectangle touches
    // a monitor), size, maximize, fullscreen, then show and focus. A window without a record has
    // its current placement recorded instead. A failing window call ends the restore quietly.
    void restore(PlacementWindow& window);

    // Moves and resizes a restore causes are not the user's, so they are ignored meanwhile.
    void window_moved(PlacementWindow& window, Position position);
    void window_resized(PlacementWindow& window, Size size);
    void close_requested(PlacementWindow& window);

    // Refreshes the record of every window still open and gives back all records, including those
    // loaded for labels this run never used.
    PlacementRecords records_for_save(const std::vector<PlacementWindow*>& open_windows);

    PlacementRecords records() const;

  private:
    void refresh(PlacementWindow& window);

    mutable std::mutex records_mutex_;
    PlacementRecords records_;
    std::mutex restore_mutex_;
    // Set while restore_mutex_ is held. Window events a restore triggers arrive on the restoring
    // thread itself, where trying the held mutex again would be undefined.
    std::atomic<bool> restoring_{false};
};

}  // namespace ostrelka::placement
