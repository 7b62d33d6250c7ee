#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "desktop_rules/dock_entry.h"

namespace ostrelka::desktop_rules {
namespace {

using std::chrono::milliseconds;

DockView counted(std::uint32_t count) {
    return {count, count > 0, 0.0, false};
}

DockView progressing(double progress) {
    return {0, false, progress, true};
}

TEST(DockEntryCount, TheLargestWindowCountShowsUntilNoWindowHasOne) {
    DockEntry entry;
    EXPECT_EQ(entry.view(), DockView{});
    entry.set_window_count("main", 3);
    EXPECT_EQ(entry.view(), counted(3));
    entry.set_window_count("p-1", 7);
    entry.set_window_count("main", 9);
    EXPECT_EQ(entry.view(), counted(9));
    entry.set_window_count("main", 0);
    EXPECT_EQ(entry.view(), counted(7));
    entry.set_window_count("main", 2);
    entry.window_closed("p-1");  // the window that held the largest count closes
    EXPECT_EQ(entry.view(), counted(2));
    entry.window_closed("main");
    entry.window_closed("p-9");  // never counted
    EXPECT_EQ(entry.view(), DockView{});
    entry.set_window_count("p-2", std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(entry.view().count, std::numeric_limits<std::uint32_t>::max());
}

TEST(DockEntryProgress, CombinesTheBytesOfEveryTransferAndHidesWhenTheLastEnds) {
    DockEntry entry;
    entry.set_transfer(1, 0, 1000);
    EXPECT_EQ(entry.view(), progressing(0.0));
    entry.set_transfer(1, 250, 1000);
    entry.set_transfer(2, 750, 3000);
    EXPECT_EQ(entry.view(), progressing(0.25));
    entry.set_transfer(1, 5000, 1000);  // more than announced counts as complete, no more
    EXPECT_EQ(entry.view(), progressing((1000.0 + 750.0) / 4000.0));
    entry.end_transfer(1);
    EXPECT_EQ(entry.view(), progressing(0.25));
    entry.end_transfer(2);
    entry.end_transfer(2);
    EXPECT_EQ(entry.view(), DockView{});
}

TEST(DockEntryProgress, OneTransferOfUnknownSizeLeavesNoFractionToShow) {
    DockEntry entry;
    entry.set_transfer(1, 500, 1000);
    entry.set_transfer(2, 10, std::nullopt);
    EXPECT_EQ(entry.view(), DockView{});
    entry.set_transfer(2, 20, 0);  // an announced size of 0 says nothing either
    EXPECT_EQ(entry.view(), DockView{});
    entry.set_transfer(2, 40, 40);  // the size it turned out to have, as it ends
    EXPECT_EQ(entry.view(), DockView{});
    entry.end_transfer(2);
    entry.set_transfer(4, 0, std::nullopt);  // no bytes yet: the size may still come
    entry.set_transfer(4, 0, 1000);
    EXPECT_EQ(entry.view(), progressing(500.0 / 2000.0));
    entry.end_transfer(1);
    entry.end_transfer(4);
    entry.set_transfer(3, 0, std::nullopt);
    entry.set_window_count("main", 4);
    EXPECT_EQ(entry.view(), counted(4)) << "the count shows regardless";
}

TEST(DockEntryProgress, HugeSizesStillGiveAShareBetweenZeroAndOne) {
    DockEntry entry;
    const auto huge = std::numeric_limits<std::uint64_t>::max();
    entry.set_transfer(1, huge / 2, huge);
    entry.set_transfer(2, huge, huge);
    const auto view = entry.view();
    EXPECT_TRUE(view.progress_visible);
    EXPECT_NEAR(view.progress, 0.75, 1e-9);
}

TEST(DockEntryPublication, ProgressAloneWaitsForItsIntervalEverythingElseGoesAtOnce) {
    struct Case {
        const char* what;
        DockView published;
        DockView next;
        milliseconds since;
        std::optional<milliseconds> delay;
    };
    const Case cases[] = {
        {"nothing changed", progressing(0.5), progressing(0.5), milliseconds{0}, std::nullopt},
        {"progress soon after", progressing(0.2), progressing(0.3), milliseconds{100},
         milliseconds{150}},
        {"progress after the interval", progressing(0.2), progressing(0.3), milliseconds{250},
         milliseconds{0}},
        {"progress appears", DockView{}, progressing(0.0), milliseconds{0}, milliseconds{0}},
        {"progress hides", progressing(0.9), DockView{}, milliseconds{1}, milliseconds{0}},
        {"count changes", counted(2), counted(3), milliseconds{1}, milliseconds{0}},
        {"count hides", counted(2), counted(0), milliseconds{1}, milliseconds{0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(publication_delay(c.published, c.next, c.since), c.delay) << c.what;
    }
}

}  // namespace
}  // namespace ostrelka::desktop_rules
