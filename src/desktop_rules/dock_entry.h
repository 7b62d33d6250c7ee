// The application's one entry on docks and task managers: the largest badge count among its
// windows, and the combined progress of the transfers under way (downloads, the update package).
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace ostrelka::desktop_rules {

// What the dock entry shows.
struct DockView {
    std::uint32_t count = 0;
    bool count_visible = false;
    double progress = 0.0;  // 0 to 1; 0 while hidden
    bool progress_visible = false;

    bool operator==(const DockView&) const = default;
};

class DockEntry {
  public:
    // A window's own count; 0 clears it. Windows are told apart by label.
    void set_window_count(const std::string& window, std::uint32_t count);
    void window_closed(const std::string& window);

    // A transfer's bytes so far and its whole size when known. The first report starts it. A size
    // must be known before the first bytes arrive; one that comes later is not believed.
    void set_transfer(std::uint64_t transfer, std::uint64_t received,
                      std::optional<std::uint64_t> total);
    // Done, failed or cancelled alike.
    void end_transfer(std::uint64_t transfer);

    // The largest count, shown while above zero; the received share of all transfers, shown while
    // one runs and every size is known. One transfer of unknown size makes the whole share unknown:
    // no fraction is better than a wrong one.
    DockView view() const;

  private:
    struct Transfer {
        std::uint64_t received = 0;
        std::optional<std::uint64_t> total;
    };

    std::map<std::string, std::uint32_t> counts_;
    std::map<std::uint64_t, Transfer> transfers_;
};

// Progress alone changes many times a second; docks are told at most this often.
inline constexpr std::chrono::milliseconds kProgressInterval{250};

// How long to wait before publishing `next`, given what was published `since` ago: nothing to
// publish when it shows the same; at once when a count or a visibility changes; otherwise once
// kProgressInterval has passed since the last publication.
std::optional<std::chrono::milliseconds> publication_delay(const DockView& published,
                                                           const DockView& next,
                                                           std::chrono::milliseconds since);

}  // namespace ostrelka::desktop_rules
