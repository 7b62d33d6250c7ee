// One download across all of the engine's tries. A download whose connection drops is asked for
// again under the same id, with a new request: it keeps the name its first try reserved, its part
// of the dock's progress and its window's handler until it ends, however it ends. `Try` is the
// engine's handle of a request.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell_interface/shell_context.h"
#include "url/url.h"

namespace ostrelka::web {

template <typename Try>
class DownloadTries {
  public:
    using Id = std::uint32_t;

    struct Download {
        std::string directory;  // where it is saved, chosen at its first try
        std::string file_name;
        std::optional<url::Url> source;
        std::function<void(const DownloadFinish&)> finished;  // the window's handler; may be empty
        std::unique_ptr<TransferProgress> progress;           // may be null
        Try newest_try{};
    };

    // The download a request belongs to; null for a first try.
    Download* find(Id id) {
        const auto found = downloads_.find(id);
        return found == downloads_.end() ? nullptr : &found->second;
    }

    // An admitted first try: the download is kept until it ends.
    Download& start(Id id, Download download) {
        return downloads_.insert_or_assign(id, std::move(download)).first->second;
    }

    // The download ended with its file at `path`: its progress leaves the dock, then its handler
    // hears of it (a failed one's reserved name is removed there). An ended id is ignored.
    void end(Id id, bool succeeded, const std::string& path) {
        const auto found = downloads_.find(id);
        if (found == downloads_.end()) return;
        auto download = std::move(found->second);
        downloads_.erase(found);
        download.progress.reset();
        if (download.finished) download.finished(DownloadFinish{download.source, path, succeeded});
    }

    std::vector<Id> running() const {
        std::vector<Id> ids;
        for (const auto& entry : downloads_) ids.push_back(entry.first);
        return ids;
    }

  private:
    std::map<Id, Download> downloads_;
};

}  // namespace ostrelka::web
