// The processing window while a layer's contours are planned: brought up to date by time, not once
// a contour (a million contours made a million repaints and round trips to the display), still
// showing the work move, and its Stop still ending the planning at once.
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "app/technics/planning/PlanningSupport.h"
#include "shell/progress/CProcessingDlg.h"
#include "tests/app/technics/TechnicsTestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

class PlanningProgressTest : public technics_test::TechnicsTest {
protected:
    // count contour items (no geometry is needed: the plan below does not look at them).
    void MakeItems(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            items_.push_back(std::make_unique<kestrix::GeoCurveEntity>());
            ordered_.push_back(items_.back().get());
        }
    }

    kestrix::GeoEntityList items_;
    std::vector<kestrix::GeoEntity*> ordered_;
    const std::vector<std::int16_t> directions_;
};

TEST_F(PlanningProgressTest, TheWindowIsUpdatedByTimeAndStillShowsTheWorkMoving) {
    // 400 contours of at least 2 ms each: 0.8 s or more of planning.
    MakeItems(400);
    technics::PlanningProgress progress;
    bool cancelled = false;
    std::size_t planned = 0;
    const auto before = shell::CProcessingDlg::Pumps();
    const auto start = Clock::now();
    technics::PlanOrderedItems(ordered_, directions_, progress, 0, cancelled,
                               [&](kestrix::GeoEntity&, std::int16_t, std::size_t) {
                                   std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                   ++planned;
                                   return true;
                               });
    const auto took = Clock::now() - start;
    const auto updates = shell::CProcessingDlg::Pumps() - before;
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(planned, 400u);
    // At most one update an interval (the first comes at once), however many contours there are.
    EXPECT_LE(updates, static_cast<std::uint64_t>(took / technics::PlanningProgress::kUpdateInterval) + 1);
    // And the window moved while the work went on.
    EXPECT_GE(updates, 3u);
}

TEST_F(PlanningProgressTest, StopEndsThePlanningWithinASecond) {
    // 20,000 contours of at least 1 ms each: 20 s unless stopped.
    MakeItems(20000);
    technics::PlanningProgress progress;
    Clock::time_point stopped{};
    // The operator presses the window's button 0.3 s after the start.
    QTimer::singleShot(300, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = dynamic_cast<shell::CProcessingDlg*>(widget)) {
                if (auto* stop = dialog->findChild<QPushButton*>()) {
                    stopped = Clock::now();
                    stop->click();
                }
            }
        }
    });
    bool cancelled = false;
    std::size_t planned = 0;
    technics::PlanOrderedItems(ordered_, directions_, progress, 0, cancelled,
                               [&](kestrix::GeoEntity&, std::int16_t, std::size_t) {
                                   std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                   ++planned;
                                   return true;
                               });
    const auto ended = Clock::now();
    ASSERT_NE(stopped, Clock::time_point{}) << "the window was never shown or never pumped";
    EXPECT_TRUE(cancelled);
    EXPECT_LT(planned, 20000u);
    EXPECT_LT(ended - stopped, std::chrono::seconds(1));
}

}  // namespace
