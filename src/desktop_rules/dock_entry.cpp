#include "desktop_rules/dock_entry.h"

#include <algorithm>

namespace ostrelka::desktop_rules {

void DockEntry::set_window_count(const std::string& window, std::uint32_t count) {
    if (count == 0) {
        counts_.erase(window);
    } else {
        counts_[window] = count;
    }
}

void DockEntry::window_closed(const std::string& window) {
    counts_.erase(window);
}

void DockEntry::set_transfer(std::uint64_t transfer, std::uint64_t received,
                             std::optional<std::uint64_t> total) {
    // A size of 0 says nothing about progress: an empty body ends at once, and servers that do not
    // know the size sometimes announce 0.
    if (total == 0U) total.reset();
    // A size that appears only after bytes came without one is no size known in advance: the web
    // engine gives a download of unknown size the size it turned out to have as it ends.
    auto& known = transfers_[transfer];
    if (!known.total && known.received > 0) total.reset();
    known = {received, total};
}

void DockEntry::end_transfer(std::uint64_t transfer) {
    transfers_.erase(transfer);
}

DockView DockEntry::view() const {
    DockView view;
    for (const auto& [window, count] : counts_) view.count = std::max(view.count, count);
    view.count_visible = view.count > 0;

    // Sums in floating point: several large sizes would overflow no integer here, but doubles
    // keep the share exact enough for a progress bar whatever the sizes.
    double received = 0;
    double total = 0;
    for (const auto& [id, transfer] : transfers_) {
        if (!transfer.total) return view;
        received += static_cast<double>(std::min(transfer.received, *transfer.total));
        total += static_cast<double>(*transfer.total);
    }
    if (total > 0) {
        view.progress = received / total;
        view.progress_visible = true;
    }
    return view;
}

std::optional<std::chrono::milliseconds> publication_delay(const DockView& published,
                                                           const DockView& next,
                                                           std::chrono::milliseconds since) {
    if (next == published) return std::nullopt;
    const bool only_progress = next.count == published.count &&
                               next.count_visible == published.count_visible &&
                               next.progress_visible == published.progress_visible;
    if (!only_progress || since >= kProgressInterval) return std::chrono::milliseconds{0};
    return kProgressInterval - since;
}

}  // namespace ostrelka::desktop_rules
