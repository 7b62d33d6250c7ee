#include "web/page_recovery_rules.h"

#include <algorithm>

#include "url/percent_encoding.h"
#include "url/url.h"
#include "web/local_origin.h"
#include "web/problem_page_names.h"

namespace ostrelka::web {
namespace {

constexpr std::chrono::seconds kFirstPause{2};
constexpr std::chrono::seconds kLongestPause{60};

bool is_unreserved(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

// Everything but the unreserved characters, so that no "&", "=" or "#" of the address can end
// its parameter.
std::string encode_parameter(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char byte : value) {
        if (is_unreserved(byte)) {
            out += static_cast<char>(byte);
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

// The value of the query's parameter `name`, decoded; nothing when the query has none.
std::optional<std::string> query_parameter(std::string_view query, std::string_view name) {
    while (!query.empty()) {
        const auto end = std::min(query.find('&'), query.size());
        const auto pair = query.substr(0, end);
        const auto equals = pair.find('=');
        if (pair.substr(0, equals) == name) {
            return equals == std::string_view::npos ? std::string()
                                                    : url::percent_decode(pair.substr(equals + 1));
        }
        query.remove_prefix(std::min(end + 1, query.size()));
    }
    return std::nullopt;
}

}  // namespace

std::chrono::seconds panel_retry_pause(unsigned failures) {
    if (failures <= 1) return kFirstPause;
    // Doubling stops long before the shift could overflow.
    const unsigned doublings = std::min(failures - 1, 6U);
    return std::min(kFirstPause * (1 << doublings), kLongestPause);
}

bool RendererEndLimit::may_reload_after_end(Clock::time_point now) {
    while (!ends_.empty() && now - ends_.front() >= kWindow) ends_.pop_front();
    ends_.push_back(now);
    return ends_.size() < kEnds;
}

void RendererEndLimit::forget() {
    ends_.clear();
}

std::string problem_page_address(std::string_view problem, std::string_view back_address,
                                 std::chrono::seconds pause) {
    std::string address = std::string(kLocalScheme) + "://" + kLocalHost + "/" + kStartPageAsset +
                          "?" + problem_page::kProblemParameter + "=" + std::string(problem) + "&" +
                          problem_page::kBackAddressParameter + "=" +
                          encode_parameter(back_address);
    if (pause.count() > 0) {
        address +=
            std::string("&") + problem_page::kPauseParameter + "=" + std::to_string(pause.count());
    }
    return address;
}

std::optional<std::string> problem_page_back_address(std::string_view address) {
    const auto page = url::Url::parse(address);
    if (!page || page->protocol() != std::string(kLocalScheme) + ":" ||
        page->hostname() != kLocalHost) {
        return std::nullopt;
    }
    const auto search = page->search();
    const std::string_view query =
        search.empty() ? std::string_view() : std::string_view(search).substr(1);
    if (!query_parameter(query, problem_page::kProblemParameter)) return std::nullopt;
    return query_parameter(query, problem_page::kBackAddressParameter).value_or("");
}

std::optional<std::string> PageRecovery::renderer_ended(Clock::time_point now,
                                                        const std::string& shown) {
    if (ends_.may_reload_after_end(now)) return std::nullopt;
    showing_stopped_page_ = true;
    return problem_page_address(problem_page::kStopped,
                                problem_page_back_address(shown).value_or(shown));
}

void PageRecovery::load_started(std::string_view address) {
    if (showing_stopped_page_ && !problem_page_back_address(address)) {
        showing_stopped_page_ = false;
        ends_.forget();
    }
}

std::optional<std::string> PageRecovery::panel_load_ended(const std::string& address,
                                                          bool succeeded, const LoadError& error) {
    const auto failure = classify_load_failure(error);
    if (!failure) {
        if (succeeded) panel_failures_ = 0;
        return std::nullopt;
    }
    ++panel_failures_;
    return problem_page_address(failure_name(*failure), address,
                                panel_retry_pause(panel_failures_));
}

}  // namespace ostrelka::web
