// How long a later launch looks for the running instance and waits for its answer, on every
// platform: 40 looks 25 ms apart (an instance that is just starting gets a second), then up to 10 s
// for the one-byte answer.
#pragma once

#include <chrono>

namespace ostrelka::links {

struct HandoffTiming {
    int looks = 40;
    std::chrono::milliseconds between_looks{25};
    std::chrono::milliseconds answer_wait{10'000};
};

}  // namespace ostrelka::links
