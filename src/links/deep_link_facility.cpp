#include "links/deep_link_facility.h"

#include <algorithm>

#include "links/link_event.h"
#include "url/url.h"

namespace ostrelka::links {

std::optional<std::string> link_of_command_line(const std::vector<std::string>& arguments,
                                                const std::vector<std::string>& schemes) {
    if (arguments.size() != 2) return std::nullopt;
    auto link = url::Url::parse(arguments[1]);
    if (!link) return std::nullopt;
    if (std::find(schemes.begin(), schemes.end(), link->scheme()) == schemes.end()) {
        return std::nullopt;
    }
    return link->href();
}

DeepLinkFacility::DeepLinkFacility(std::vector<std::string> schemes)
    : schemes_(std::move(schemes)) {}

void DeepLinkFacility::process_command_line(const std::vector<std::string>& arguments) {
    auto link = link_of_command_line(arguments, schemes_);
    if (!link) return;
    std::vector<Listener> listeners;
    {
        std::lock_guard lock(mutex_);
        current_links_ = {*link};
        listeners = listeners_;
    }
    // Called outside the lock: a listener may well ask for the current links.
    const auto payload = link_event_payload(*link);
    for (const auto& listener : listeners) listener(payload);
}

std::vector<std::string> DeepLinkFacility::current_links() const {
    std::lock_guard lock(mutex_);
    return current_links_;
}

void DeepLinkFacility::listen(Listener listener) {
    std::lock_guard lock(mutex_);
    listeners_.push_back(std::move(listener));
}

}  // namespace ostrelka::links
