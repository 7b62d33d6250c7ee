#include "placement/placement_tracker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fake_placement_window.h"
#include "support/case_name.h"

namespace ostrelka::placement {
namespace {

using ::testing::ElementsAre;
using testing::FakePlacementWindow;

const PlacementRecord kNormal{1200, 800, 100, 80, 280, 110, false, true, true, false};

PlacementTracker tracker_with(const PlacementRecord& record) {
    return PlacementTracker({{"main", record}});
}

TEST(PlacementRestore, AppliesTheRecordInOrder) {
    auto tracker = tracker_with(kNormal);
    FakePlacementWindow window("main");
    tracker.restore(window);
    EXPECT_THAT(window.commands, ElementsAre("decorated true", "position 100,80", "size 1200x800",
                                             "fullscreen false", "show", "focus"));

    auto undecorated = kNormal;
    undecorated.decorated = false;
    undecorated.fullscreen = true;
    auto tracker2 = tracker_with(undecorated);
    FakePlacementWindow window2("main");
    tracker2.restore(window2);
    EXPECT_THAT(window2.commands, ElementsAre("decorated false", "position 100,80", "size 1200x800",
                                              "fullscreen true", "show", "focus"));
}

TEST(PlacementRestore, PlacesAMaximizedWindowAtItsPreviousPositionThenMaximizes) {
    auto maximized = kNormal;
    maximized.x = 0;
    maximized.y = 0;
    maximized.maximized = true;
    auto tracker = tracker_with(maximized);
    FakePlacementWindow window("main");
    tracker.restore(window);
    EXPECT_THAT(window.commands, ElementsAre("decorated true", "position 280,110", "size 1200x800",
                                             "maximize", "fullscreen false", "show", "focus"));
    EXPECT_EQ(tracker.records().at("main"), maximized);
}

const Monitor kLeft{{0, 0}, {1920, 1080}};
const Monitor kRight{{1920, 0}, {1280, 1024}};

struct CornerCase {
    const char* name;
    std::int32_t x, y;
    std::uint32_t width, height;
    std::vector<Monitor> monitors;
    bool moved;

    friend void PrintTo(const CornerCase& c, std::ostream* os) {
        *os << c.width << "x" << c.height << " at " << c.x << "," << c.y << " on "
            << c.monitors.size() << " monitors";
    }
};

const CornerCase kCorners[] = {
    {"inside", 100, 80, 1200, 800, {kLeft}, true},
    {"only the bottom-right corner on", -1000, -700, 1200, 800, {kLeft}, true},
    {"only the top-right corner on", -1000, 1000, 1200, 800, {kLeft}, true},
    {"right edge touches the left edge", -1200, 80, 1200, 800, {kLeft}, true},
    {"starts at the exclusive right edge", 1920, 80, 1200, 800, {kLeft}, false},
    {"starts at the exclusive bottom edge", 100, 1080, 1200, 800, {kLeft}, false},
    {"monitor no longer attached", 5000, 80, 1200, 800, {kLeft}, false},
    {"on a second monitor", 2000, 100, 1200, 800, {kLeft, kRight}, true},
    {"covers a monitor without a corner on it", -100, -100, 3000, 2000, {kLeft}, false},
    {"no monitors", 100, 80, 1200, 800, {}, false},
    {"far corner beyond 32 bits", 2147483000, 2147483000, 4294967295, 4294967295, {kLeft}, false},
};

class PlacementRestoreCorners : public ::testing::TestWithParam<CornerCase> {};

TEST_P(PlacementRestoreCorners, MovesOnlyWhenACornerOfTheStoredRectangleIsOnAMonitor) {
    const auto& c = GetParam();
    auto record = kNormal;
    record.x = c.x;
    record.y = c.y;
    record.width = c.width;
    record.height = c.height;
    auto tracker = tracker_with(record);
    FakePlacementWindow window("main");
    window.screens = c.monitors;
    tracker.restore(window);
    const bool moved = std::ranges::count(window.commands, "position " + std::to_string(c.x) + "," +
                                                               std::to_string(c.y)) == 1;
    EXPECT_EQ(moved, c.moved);
    EXPECT_EQ(window.commands.size(), c.moved ? 6u : 5u);
}

INSTANTIATE_TEST_SUITE_P(PlacementRestore, PlacementRestoreCorners, ::testing::ValuesIn(kCorners),
                         ostrelka::testing::RowName<>{});

TEST(PlacementRestore, LeavesAnInvisibleRecordUnshown) {
    auto hidden = kNormal;
    hidden.visible = false;
    auto tracker = tracker_with(hidden);
    FakePlacementWindow window("main");
    tracker.restore(window);
    EXPECT_THAT(window.commands, ElementsAre("decorated true", "position 100,80", "size 1200x800",
                                             "fullscreen false"));
}

TEST(PlacementRestore, RecordsTheCurrentPlacementWhenThereIsNothingToApply) {
    for (const auto& loaded : {PlacementRecords{}, PlacementRecords{{"main", {}}}}) {
        SCOPED_TRACE(loaded.empty() ? "no record" : "an empty record");
        PlacementTracker tracker(loaded);
        FakePlacementWindow window("main");
        tracker.restore(window);
        EXPECT_THAT(window.commands, ElementsAre("show", "focus"));
        EXPECT_EQ(tracker.records().at("main"),
                  (PlacementRecord{1360, 860, 280, 110, 280, 110, false, true, true, false}));
    }
}

TEST(PlacementRestore, StopsQuietlyAtTheFirstFailingCall) {
    auto tracker = tracker_with(kNormal);
    FakePlacementWindow window("main");
    window.failing_command = "size";
    tracker.restore(window);
    EXPECT_THAT(window.commands, ElementsAre("decorated true", "position 100,80", "size 1200x800"));
    EXPECT_EQ(tracker.records().at("main"), kNormal);

    // A new window that cannot even be read still gets a record, so the exit will save it.
    PlacementTracker fresh({});
    FakePlacementWindow unreadable("p-1");
    unreadable.queries_fail = true;
    fresh.restore(unreadable);
    EXPECT_TRUE(unreadable.commands.empty());
    EXPECT_EQ(fresh.records().at("p-1"), PlacementRecord{});
}

TEST(PlacementRestore, IgnoresTheMovesItCausesItself) {
    auto maximized = kNormal;
    maximized.maximized = true;
    auto tracker = tracker_with(maximized);
    FakePlacementWindow window("main");
    window.on_position = [&](Position p) { tracker.window_moved(window, p); };
    tracker.restore(window);
    EXPECT_THAT(window.commands, ::testing::Contains("position 280,110"));
    EXPECT_EQ(tracker.records().at("main"), maximized);
}

TEST(PlacementFollow, RecordsMovesKeepingThePreviousPosition) {
    auto tracker = tracker_with(kNormal);
    FakePlacementWindow window("main");
    tracker.window_moved(window, {300, 200});
    tracker.window_moved(window, {300, 200});  // repeated report: no move
    auto record = tracker.records().at("main");
    EXPECT_EQ((Position{record.x, record.y}), (Position{300, 200}));
    EXPECT_EQ((Position{record.prev_x, record.prev_y}), (Position{100, 80}));

    window.minimized = true;
    tracker.window_moved(window, {-32000, -32000});
    EXPECT_EQ(tracker.records().at("main"), record);
}

TEST(PlacementFollow, RecordsResizesOnlyInTheNormalState) {
    auto tracker = tracker_with(kNormal);
    FakePlacementWindow window("main");
    tracker.window_resized(window, {1000, 700});
    EXPECT_EQ(tracker.records().at("main").width, 1000u);
    EXPECT_EQ(tracker.records().at("main").height, 700u);

    for (auto state : {&FakePlacementWindow::maximized, &FakePlacementWindow::minimized}) {
        FakePlacementWindow other("main");
        other.*state = true;
        tracker.window_resized(other, {1920, 1050});
        EXPECT_EQ(tracker.records().at("main").width, 1000u);
    }
    window.queries_fail = true;
    tracker.window_resized(window, {1920, 1050});
    EXPECT_EQ(tracker.records().at("main").width, 1000u);
}

TEST(PlacementFollow, RefreshesFromTheWindowOnCloseRequest) {
    auto tracker = tracker_with(kNormal);
    FakePlacementWindow window("main");
    window.size = {1000, 700};
    window.position = {50, 60};
    window.decorated = false;
    tracker.close_requested(window);
    EXPECT_EQ(tracker.records().at("main"),
              (PlacementRecord{1000, 700, 50, 60, 280, 110, false, true, false, false}));

    // Maximized or minimized: only the flags change; a zero size is never stored.
    window.maximized = true;
    window.position = {-8, -8};
    window.visible = false;
    tracker.close_requested(window);
    EXPECT_EQ(tracker.records().at("main"),
              (PlacementRecord{1000, 700, 50, 60, 280, 110, true, false, false, false}));
    window.maximized = false;
    window.size = {0, 700};
    tracker.close_requested(window);
    EXPECT_EQ(tracker.records().at("main"),
              (PlacementRecord{1000, 700, -8, -8, 280, 110, false, false, false, false}));
}

TEST(PlacementSave, RefreshesOpenWindowsAndKeepsEveryOtherRecord) {
    const PlacementRecord earlier{900, 700, 10, 20, 30, 40, false, true, true, false};
    PlacementTracker tracker({{"main", kNormal}, {"p-3", earlier}, {"p-4", earlier}});
    FakePlacementWindow main_window("main");
    FakePlacementWindow extra("p-1");
    tracker.restore(main_window);
    tracker.restore(extra);
    main_window.position = {400, 300};
    extra.position = {500, 400};
    tracker.close_requested(extra);
    extra.position = {600, 500};  // closed: its later state is not asked for

    auto saved = tracker.records_for_save({&main_window});
    EXPECT_EQ(saved.size(), 4u);
    EXPECT_EQ(saved.at("main").x, 400);
    EXPECT_EQ(saved.at("p-1").x, 500);
    EXPECT_EQ(saved.at("p-3"), earlier);
    EXPECT_EQ(saved.at("p-4"), earlier);
}

}  // namespace
}  // namespace ostrelka::placement
