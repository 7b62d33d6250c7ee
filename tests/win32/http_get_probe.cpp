// Fetches one address with the updater's HTTP client and prints the outcome as one JSON line, for
// the tests of its limits: http_get_probe <address> <connect limit ms> <stall limit ms>.
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "update/http_client.h"

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    ostrelka::update::HttpOptions options;
    options.user_agent = "ostrelka-test/1";
    options.connect_limit = std::chrono::milliseconds(std::stol(argv[2]));
    options.stall_limit = std::chrono::milliseconds(std::stol(argv[3]));
    const auto result =
        ostrelka::update::http_get(argv[1], "application/json", options, {std::uint64_t{1} << 20});
    nlohmann::json outcome;
    if (result.response) {
        outcome = {{"status", result.response->status}, {"body", result.response->body}};
    } else {
        outcome = {{"failure", result.failure.description}};
        if (result.failure.status) outcome["status"] = *result.failure.status;
    }
    std::puts(outcome.dump().c_str());
    return 0;
}
