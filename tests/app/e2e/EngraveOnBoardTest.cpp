// Engraving and the pen on the machine as it ships, read on the simulated board: the program on a
// fresh data folder with the shipped settings, a 40 × 30 mm rectangle and an r 10 circle on one
// layer, Calculate, Datum, Start. The oracle is the output data as the independent reader dumps it:
// every scan line's bitmap (and a grade line's power bytes), read from where the head really stood
// when the line began, covers the line's planned stretches within one pixel; every motion of the
// scan lists ends where the plan puts it, in the first job after Datum and in the next; a pen layer
// lowers its tool before each cut and lifts it after. And an array set as a new user sets it, with
// the select tool's Move data options: each copy is a cut of its own on the board.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "app/shell/view/CTarvelView.h"
#include "app/technics/processes/TechnicsFactory.h"
#include "shell/localisation/ControlNumbers.h"
#include "tests/app/e2e/ShippedMachineJob.h"

namespace {

constexpr OLE_COLOR kLayerColour = 5;
constexpr double kTableY = 300.0;

struct EngraveCase {
    const char* name;
    std::string_view processType;
    double centreX;  // mm, on the 1000 mm table
};

class EngraveOnBoardTest : public shipped_job::ShippedMachineTest, public testing::WithParamInterface<EngraveCase> {};

TEST_P(EngraveOnBoardTest, EveryLineReachesTheBoardWhereThePlanPutsIt) {
    const EngraveCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartTheProgram(c.processType));
    Draw(kLayerColour, {kestrix_test::RectangleCurve(c.centreX - 20, kTableY - 15, c.centreX + 20, kTableY + 15),
                        kestrix_test::Arc({c.centreX, kTableY}, 10, 0, 2 * std::numbers::pi)});
    const auto blocks = Calculate();
    ASSERT_EQ(Asked().size(), startUpMessages_) << AskedText(startUpMessages_);
    const TableAxes axes = Axes();
    ASSERT_NO_FATAL_FAILURE(Datum());
    const auto offset = WorkOffset();
    const shipped_job::ScanPlan plan = shipped_job::ScanPlanOf(blocks, axes, offset);
    ASSERT_GT(plan.lines.size(), 250U);
    const bool grade = c.processType == technics::kTechnicsLaserGradeEngrave;
    for (const char* job : {"first job after Datum", "second job"}) {
        SCOPED_TRACE(job);
        ASSERT_EQ(Start(), 1);
        EXPECT_EQ(Asked().size(), startUpMessages_) << AskedText(startUpMessages_);
        const auto board = shipped_job::BoardScanLines(axes.x, axes.y);
        EXPECT_GT(shipped_job::ExpectEngravedAsPlanned(plan, board, 0, axes, offset, grade), 250);
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, EngraveOnBoardTest,
                         testing::Values(EngraveCase{"EngraveNearXZero", technics::kTechnicsLaserEngrave, 25.0},
                                         EngraveCase{"EngraveInTheMiddle", technics::kTechnicsLaserEngrave, 500.0},
                                         EngraveCase{"EngraveNearTheFarSide", technics::kTechnicsLaserEngrave, 975.0},
                                         EngraveCase{"GradeNearXZero", technics::kTechnicsLaserGradeEngrave, 25.0},
                                         EngraveCase{"GradeNearTheFarSide", technics::kTechnicsLaserGradeEngrave,
                                                     975.0}),
                         [](const testing::TestParamInfo<EngraveCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

using PenOnBoardTest = shipped_job::ShippedMachineTest;

TEST_F(PenOnBoardTest, TheToolGoesDownBeforeEachCutAndUpAfterIt) {
    ASSERT_NO_FATAL_FAILURE(StartTheProgram(technics::kTechnicsPenCut));
    Draw(kLayerColour, {kestrix_test::RectangleCurve(480, 285, 520, 315),
                        kestrix_test::Arc({560, 300}, 10, 0, 2 * std::numbers::pi)});
    const auto blocks = Calculate();
    ASSERT_EQ(Asked().size(), startUpMessages_) << AskedText(startUpMessages_);
    const TableAxes axes = Axes();
    ASSERT_NO_FATAL_FAILURE(Datum());
    const auto planned = shipped_job::PlannedPenCuts(blocks, axes, WorkOffset());
    ASSERT_EQ(planned.size(), 2U);
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(Asked().size(), startUpMessages_) << AskedText(startUpMessages_);
    const auto pen = shipped_job::BoardPenCuts(axes);
    const auto& cuts = pen.cuts;
    ASSERT_EQ(cuts.size(), planned.size());
    EXPECT_EQ(pen.switches, 4);
    EXPECT_EQ(pen.laserOnDown, 0);
    const double tolerance = 0.01 / axes.xPulse;
    for (std::size_t n = 0; n < cuts.size(); ++n) {
        SCOPED_TRACE("cut " + std::to_string(n));
        board_trace::ExpectCutAsPlanned(cuts[n], planned[n], tolerance, tolerance);
    }
}

// A 10 mm square with an array of 3 rows by 2 columns, 5 mm apart, set in Move data options (the
// select tool's options, opened with the space bar): Calculate plans six cuts, and Start lowers
// the tool six times, each cut where the plan puts it.
TEST_F(PenOnBoardTest, AnArrayOfThreeByTwoFromMoveDataOptionsIsCutSixTimes) {
    ASSERT_NO_FATAL_FAILURE(StartTheProgram(technics::kTechnicsPenCut));
    auto square = core_test::Make<IUxDbEntity>(CLSID_UxDbGraphics);
    square->put_Geometry(kestrix_test::RectangleCurve(480, 285, 490, 295).As<IUxGeEntity2d>().Get());
    const LONG id = frame_test::AddOnLayer(square.Get(), frame_test::AddCutLayer(kLayerColour).Get());
    com::ComPtr<IUxView> view;
    g_ZvApplication->GetActiveView(view.Put());
    com::ComPtr<ISelection> selection;
    view->get_Selection(selection.Put());
    selection->Add(id);

    auto& tarvelView = dynamic_cast<orvane::CTarvelView&>(*app_->MainFrame()->centralWidget());
    QTest::keyClick(tarvelView.MapWindow(), Qt::Key_Space);
    QWidget* options = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowTitle() == "Move data options") options = window;
    ASSERT_NE(options, nullptr);
    // Rows, columns, the row and the column gap; then Apply.
    const std::pair<int, const char*> typed[] = {{369, "3"}, {367, "2"}, {371, "5"}, {370, "5"}};
    for (const auto& [number, text] : typed) {
        auto* box = qobject_cast<QLineEdit*>(shell::FindControl(options, number));
        ASSERT_NE(box, nullptr) << number;
        box->setText(text);
    }
    auto* apply = qobject_cast<QPushButton*>(shell::FindControl(options, 373));
    ASSERT_NE(apply, nullptr);
    apply->click();
    options->hide();

    const auto blocks = Calculate();
    ASSERT_EQ(Asked().size(), startUpMessages_) << AskedText(startUpMessages_);
    const TableAxes axes = Axes();
    ASSERT_NO_FATAL_FAILURE(Datum());
    const auto planned = shipped_job::PlannedPenCuts(blocks, axes, WorkOffset());
    ASSERT_EQ(planned.size(), 6U);
    ASSERT_EQ(Start(), 1);
    const auto cuts = shipped_job::BoardPenCuts(axes).cuts;
    ASSERT_EQ(cuts.size(), planned.size());
    const double tolerance = 0.01 / axes.xPulse;
    for (std::size_t n = 0; n < cuts.size(); ++n) {
        SCOPED_TRACE("cut " + std::to_string(n));
        board_trace::ExpectCutAsPlanned(cuts[n], planned[n], tolerance, tolerance);
    }
}

}  // namespace
