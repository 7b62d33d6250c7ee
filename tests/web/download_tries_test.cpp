#include "web/download_tries.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ostrelka::web {
namespace {

struct Progress : TransferProgress {
    explicit Progress(bool& alive_flag) : alive(alive_flag) { alive = true; }
    ~Progress() override { alive = false; }
    void update(std::uint64_t, std::optional<std::uint64_t>) override {}
    bool& alive;
};

using Tries = DownloadTries<int>;  // a try is its request number here

TEST(DownloadTries, ALaterTryKeepsTheFirstTrysNameAndEndsOnce) {
    Tries tries;
    bool progress_alive = false;
    std::vector<DownloadFinish> finishes;
    EXPECT_EQ(tries.find(7), nullptr);  // a first try
    auto& download = tries.start(7, {"/home/u/İndirilenler", "rapor.pdf",
                                     url::Url::parse("https://panel.localhost/r").value(),
                                     [&](const DownloadFinish& finish) {
                                         // The dock's progress is gone by the time the window hears
                                         // of the end.
                                         EXPECT_FALSE(progress_alive);
                                         finishes.push_back(finish);
                                     },
                                     std::make_unique<Progress>(progress_alive), 1});

    auto* again = tries.find(7);  // the engine asks again under the same id
    ASSERT_EQ(again, &download);
    again->newest_try = 2;
    EXPECT_EQ(tries.find(7)->file_name, "rapor.pdf");
    EXPECT_TRUE(progress_alive);

    tries.end(7, true, "/home/u/İndirilenler/rapor.pdf");
    tries.end(7, false, "/elsewhere");  // a late signal of an ended download
    ASSERT_EQ(finishes.size(), 1U);
    EXPECT_TRUE(finishes[0].succeeded);
    EXPECT_EQ(finishes[0].final_path, "/home/u/İndirilenler/rapor.pdf");
    EXPECT_EQ(finishes[0].source->href(), "https://panel.localhost/r");
    EXPECT_EQ(tries.find(7), nullptr);
    EXPECT_TRUE(tries.running().empty());
}

TEST(DownloadTries, RunningDownloadsCanAllBeEndedAsFailed) {
    Tries tries;
    bool first_alive = false;
    int failed = 0;
    const auto count_failure = [&](const DownloadFinish& finish) { failed += !finish.succeeded; };
    tries.start(3,
                {"/d", "a", std::nullopt, count_failure, std::make_unique<Progress>(first_alive)});
    tries.start(9, {"/d", "b", std::nullopt, {}, nullptr});  // no handler, no progress
    tries.start(5, {"/d", "c", std::nullopt, count_failure, nullptr});
    for (const auto id : tries.running()) tries.end(id, false, "/d/x");
    EXPECT_EQ(failed, 2);
    EXPECT_FALSE(first_alive);
    EXPECT_TRUE(tries.running().empty());
}

}  // namespace
}  // namespace ostrelka::web
