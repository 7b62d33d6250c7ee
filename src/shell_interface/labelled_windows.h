// The windows of a running program by their labels: added and removed on the event loop, looked up
// from any thread. Each shell keeps its windows in one.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ostrelka {

template <class Window>
class LabelledWindows {
  public:
    std::shared_ptr<Window> find(const std::string& label) const {
        std::lock_guard lock(mutex_);
        const auto found = windows_.find(label);
        return found == windows_.end() ? nullptr : found->second;
    }

    // A copy, so that callers may act on the windows without holding the lock.
    std::vector<std::shared_ptr<Window>> all() const {
        std::lock_guard lock(mutex_);
        std::vector<std::shared_ptr<Window>> windows;
        for (const auto& [label, window] : windows_) windows.push_back(window);
        return windows;
    }

    void put(const std::string& label, std::shared_ptr<Window> window) {
        std::lock_guard lock(mutex_);
        windows_[label] = std::move(window);
    }

    void erase(const std::string& label) {
        std::lock_guard lock(mutex_);
        windows_.erase(label);
    }

  private:
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Window>> windows_;
};

}  // namespace ostrelka
