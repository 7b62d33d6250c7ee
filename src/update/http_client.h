// HTTPS GET over libcurl on the calling thread: certificate and host-name verification on, the
// connect and stall limits of transfer_limits.h, redirects followed over https only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/expected.h"
#include "update/transfer_limits.h"

namespace ostrelka::update {

struct HttpOptions {
    std::string user_agent;
    // Trust only this CA bundle instead of the system's store (tests run their own CA).
    std::optional<std::string> ca_file;
    // Trust the CAs in this file as well as the store; a file that cannot be read adds nothing.
    // Only a development build sets it, to the development panel's CA.
    std::optional<std::string> extra_ca_file;
    std::chrono::milliseconds connect_limit = kConnectLimit;
    std::chrono::milliseconds stall_limit = kStallLimit;
};

struct HttpResponse {
    long status = 0;
    std::string body;
};

struct HttpFailure {
    std::string description;  // the HTTP client's own text
    // A status line had arrived (with this status) when the transfer failed: the body is what
    // could not be read.
    std::optional<long> status;
};

// Either a complete response or the failure; `accept` is the Accept header's value.
struct HttpResult {
    std::optional<HttpResponse> response;
    HttpFailure failure;
};

// How much of the answer's body may come and where it goes.
struct HttpBody {
    // A body, or an announced length, of more bytes fails the request before they are taken.
    std::uint64_t limit;
    // Takes the body chunk by chunk, in order; a failure ends the request with its description.
    // None: the body is kept in the response.
    std::function<Status(std::span<const std::uint8_t>)> write = {};
};

// The failure of a body beyond its limit, the same on every system's client.
inline std::string body_over_limit(std::uint64_t limit) {
    return "the answer is larger than " + std::to_string(limit) + " bytes";
}

// Bytes of the body so far, and its whole size once the server has announced it.
using HttpProgress =
    std::function<void(std::uint64_t received, std::optional<std::uint64_t> total)>;

HttpResult http_get(const std::string& address, const std::string& accept,
                    const HttpOptions& options, const HttpBody& body,
                    const HttpProgress& progress = {});

}  // namespace ostrelka::update
