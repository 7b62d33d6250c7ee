#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "menu/handle_menu_choice.h"
#include "menu/zoom.h"
#include "support/fake_shell.h"
#include "support/panel.h"

namespace ostrelka::menu {
namespace {

using testing::FakeShell;
using testing::FakeWindow;

struct StepCase {
    const char* name;
    double current;
    double step;
    double expected;
};

TEST(ZoomFactor, StepsOnTenthsRoundingHalvesAwayFromZeroAndClamps) {
    const StepCase cases[] = {
        {"a step up", 1.0, 0.1, 1.1},
        {"a step down", 1.0, -0.1, 0.9},
        {"a sum just above a tenth (1.3000000000000003)", 1.2, 0.1, 1.3},
        {"a sum just below a tenth", 0.7, 0.1, 0.8},
        {"up to the upper limit", 1.9, 0.1, 2.0},
        {"up at the upper limit", 2.0, 0.1, 2.0},
        {"down at the lower limit", 0.5, -0.1, 0.5},
        {"down to the lower limit", 0.6, -0.1, 0.5},
        {"a quarter up lands on a half: 12.5 goes to 13, not to even 12", 1.0, 0.25, 1.3},
        {"a quarter down lands on the same half", 1.5, -0.25, 1.3},
        {"above the range: clamped", 3.0, 0.1, 2.0},
        {"below the range: clamped", 0.1, -0.1, 0.5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stepped_zoom_factor(c.current, c.step), c.expected)
            << c.name << ": " << c.current << " + " << c.step;
    }
}

class MenuZoom : public ::testing::Test {
  protected:
    void choose(const std::string& identifier) { handle_menu_choice(shell, identifier); }
    double stored(const std::string& label) {
        auto& factors = shell->state().yakinlik.factors;
        auto it = factors.find(label);
        return it == factors.end() ? -1.0 : it->second;
    }

    std::shared_ptr<FakeShell> shell = std::make_shared<FakeShell>();
    std::shared_ptr<FakeWindow> main_window =
        shell->add_window("main", testing::kPanelRoot + "/panel");
};

TEST_F(MenuZoom, RepeatedStepsStayOnExactTenthsAndStopAtTheLimits) {
    std::vector<double> in;
    for (int i = 0; i < 11; ++i) {
        choose("buyut");
        in.push_back(main_window->zoom);
    }
    EXPECT_EQ(in, (std::vector<double>{1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8, 1.9, 2.0, 2.0}));

    choose("gercek");
    EXPECT_EQ(stored("main"), 1.0);
    EXPECT_EQ(main_window->zoom, 1.0);

    std::vector<double> out;
    for (int i = 0; i < 6; ++i) {
        choose("kucult");
        out.push_back(main_window->zoom);
    }
    EXPECT_EQ(out, (std::vector<double>{0.9, 0.8, 0.7, 0.6, 0.5, 0.5}));
    EXPECT_EQ(stored("main"), 0.5);
}

TEST_F(MenuZoom, EachWindowKeepsItsOwnFactor) {
    auto extra = shell->add_window("p-1", testing::kPanelRoot + "/panel");
    extra->focused = true;
    choose("buyut");
    choose("buyut");
    EXPECT_EQ(stored("p-1"), 1.2);
    EXPECT_EQ(stored("main"), -1.0);
    EXPECT_EQ(main_window->calls, std::vector<std::string>{});

    auto newer = shell->add_window("p-2", testing::kPanelRoot + "/panel");
    extra->focused = false;
    newer->focused = true;
    choose("buyut");
    EXPECT_EQ(stored("p-2"), 1.1);
}

TEST_F(MenuZoom, StoredFactorIsTheTruthEvenWhenTheWebViewDisagreesOrRefuses) {
    choose("buyut");
    main_window->zoom = 1.7;  // changed by other means than the menu
    choose("buyut");
    EXPECT_EQ(main_window->zoom, 1.2);

    main_window->fail_all = true;
    choose("buyut");
    EXPECT_EQ(stored("main"), 1.3);
}

// Another thread must never see a factor that the web view has not been given yet.
TEST(ZoomLock, IsHeldWhileTheWebViewGetsTheFactor) {
    struct LockProbingWindow : FakeWindow {
        explicit LockProbingWindow(Yakinlik& y) : FakeWindow("main", ""), yakinlik(y) {}
        Status set_zoom(double factor) override {
            bool free = false;
            std::thread probe([&] {  // from another thread: try_lock by the owner is undefined
                free = yakinlik.mutex.try_lock();
                if (free) yakinlik.mutex.unlock();
            });
            probe.join();
            held_during_set_zoom.push_back(!free);
            return FakeWindow::set_zoom(factor);
        }
        Yakinlik& yakinlik;
        std::vector<bool> held_during_set_zoom;
    };
    Yakinlik yakinlik;
    LockProbingWindow window(yakinlik);
    change_zoom(yakinlik, window, kZoomStep);
    reset_zoom(yakinlik, window);
    EXPECT_EQ(window.held_during_set_zoom, (std::vector<bool>{true, true}));
}

}  // namespace
}  // namespace ostrelka::menu
