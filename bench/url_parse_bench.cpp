// Time per URL parse for the kinds of address the program handles: panel pages, links resolved
// against a page, and the occasional international host. Prints the median of several rounds.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <vector>

#include "url/url.h"

namespace {

using ostrelka::url::Url;

// Processor time of this process, so that a busy machine does not inflate the figures.
double cpu_ns() {
    return static_cast<double>(std::clock()) * 1e9 / CLOCKS_PER_SEC;
}

struct Workload {
    const char* name;
    std::vector<std::string_view> inputs;
    bool relative;
};

double median_ns_per_parse(const Workload& workload, const Url& base, int iterations) {
    constexpr int kRounds = 15;
    std::vector<double> rounds;
    std::size_t sink = 0;
    for (int round = 0; round < kRounds; ++round) {
        const double start = cpu_ns();
        for (int i = 0; i < iterations; ++i) {
            for (std::string_view input : workload.inputs) {
                auto url = Url::parse(input, workload.relative ? &base : nullptr);
                sink += url ? url->href().size() : 0;
            }
        }
        rounds.push_back((cpu_ns() - start) /
                         (iterations * static_cast<double>(workload.inputs.size())));
    }
    std::sort(rounds.begin(), rounds.end());
    if (sink == 0) std::puts("");
    return rounds[rounds.size() / 2];
}

}  // namespace

// The optional argument sets the parses per round (default 20000).
int main(int argc, char** argv) {
    const int iterations = argc > 1 ? std::atoi(argv[1]) : 20000;
    const Url base = Url::parse("https://panel.localhost/gorevler/liste?sayfa=2#ust").value();
    const Workload workloads[] = {
        {"panel address",
         {"https://panel.localhost/panel", "https://panel.localhost/gorevler/42?sekme=notlar#yorum",
          "https://panel.localhost/profil"},
         false},
        {"relative link", {"../takvim/ajans", "?sayfa=3", "/mesajlar/7", "#alt"}, true},
        {"international host", {"https://bücher.example/katalog", "https://ñandú.example/"}, false},
    };
    for (const auto& workload : workloads) {
        std::printf("%-20s %8.1f ns/parse\n", workload.name,
                    median_ns_per_parse(workload, base, iterations));
    }
    return 0;
}
