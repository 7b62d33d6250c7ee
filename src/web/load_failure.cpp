#include "web/load_failure.h"

#include <algorithm>
#include <array>
#include <utility>

#include "web/problem_page_names.h"

namespace ostrelka::web {
namespace {

// The engine's network error numbers that mean the panel could not be reached.
constexpr std::array<std::pair<int, PanelLoadFailure>, 17> kNetworkFailures{{
    {-7, PanelLoadFailure::timeout},       // TIMED_OUT
    {-15, PanelLoadFailure::connection},   // SOCKET_NOT_CONNECTED
    {-21, PanelLoadFailure::offline},      // NETWORK_CHANGED
    {-100, PanelLoadFailure::connection},  // CONNECTION_CLOSED
    {-101, PanelLoadFailure::connection},  // CONNECTION_RESET
    {-102, PanelLoadFailure::connection},  // CONNECTION_REFUSED
    {-103, PanelLoadFailure::connection},  // CONNECTION_ABORTED
    {-104, PanelLoadFailure::connection},  // CONNECTION_FAILED
    {-105, PanelLoadFailure::name},        // NAME_NOT_RESOLVED
    {-106, PanelLoadFailure::offline},     // INTERNET_DISCONNECTED
    {-107, PanelLoadFailure::tls},         // SSL_PROTOCOL_ERROR
    {-109, PanelLoadFailure::connection},  // ADDRESS_UNREACHABLE
    {-113, PanelLoadFailure::tls},         // SSL_VERSION_OR_CIPHER_MISMATCH
    {-118, PanelLoadFailure::timeout},     // CONNECTION_TIMED_OUT
    {-130, PanelLoadFailure::connection},  // PROXY_CONNECTION_FAILED
    {-137, PanelLoadFailure::name},        // NAME_RESOLUTION_FAILED
    {-324, PanelLoadFailure::connection},  // EMPTY_RESPONSE
}};

}  // namespace

std::optional<PanelLoadFailure> classify_load_failure(const LoadError& error) {
    switch (error.kind) {
        case LoadError::Kind::certificate:
            return PanelLoadFailure::tls;
        case LoadError::Kind::http_status:
            if (error.code == 502 || error.code == 503 || error.code == 504) {
                return PanelLoadFailure::server;
            }
            return std::nullopt;
        case LoadError::Kind::network: {
            // The certificate errors' own range.
            if (error.code <= -200 && error.code > -300) return PanelLoadFailure::tls;
            const auto found =
                std::find_if(kNetworkFailures.begin(), kNetworkFailures.end(),
                             [&](const auto& row) { return row.first == error.code; });
            if (found != kNetworkFailures.end()) return found->second;
            return std::nullopt;
        }
        case LoadError::Kind::other:
            return std::nullopt;
    }
    return std::nullopt;
}

std::string_view failure_name(PanelLoadFailure failure) {
    switch (failure) {
        case PanelLoadFailure::offline:
            return problem_page::kOffline;
        case PanelLoadFailure::connection:
            return problem_page::kConnection;
        case PanelLoadFailure::name:
            return problem_page::kName;
        case PanelLoadFailure::timeout:
            return problem_page::kTimeout;
        case PanelLoadFailure::tls:
            return problem_page::kTls;
        case PanelLoadFailure::server:
            return problem_page::kServer;
    }
    return problem_page::kConnection;
}

}  // namespace ostrelka::web
