/*
 * Smooths selected polylines and checks which curves change, which level is stored and what undo
 * gives back. The answer to the options dialog is scripted before the click, because the command
 * opens the dialog while it runs. One test goes past the dialog and calls the edit itself with a
 * level.
 */
#include "commands/edit/curves/SmoothLineCmd.h"

#include <gtest/gtest.h>

#include <cmath>

#include "commands/edit/curves/SmoothOptionsDlg.h"
#include "tests/commands/edit/CurveCommandFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

// A quarter circle of radius 20 in 1-degree steps: short, gently turning segments.
Points FineArc() {
    // Neighbouring points lie about 0.35 apart (2 x 20 x sin 0.5°). Each call computes the same 91
    // points, so tests can compare a curve exactly with a fresh copy.
    Points points;
    for (int k = 0; k <= 90; ++k)
        points.push_back({50 + 20 * std::cos(k * M_PI / 180), 50 + 20 * std::sin(k * M_PI / 180)});
    return points;
}

class SmoothLine : public CurveCommandFixture {
protected:
    void SetUp() override {
        CurveCommandFixture::SetUp();
        // Done after the base set-up, so that the tests start from the same stored level whatever
        // level a command saved before.
        SetSetting("RUNTIMECFG", "SmoothLine_JB", "");
    }
    static void AnswerLevel(int answer, int level) {
        // Captures by value: the dialog runs this after AnswerLevel has returned and its
        // parameters are gone.
        AnswerDialog(answer, [=](shell::TemplateDialog& dialog) {
            qobject_cast<QComboBox*>(dialog.GetDlgItem(CSmoothOptionsDlg::kLevelList))->setCurrentIndex(level);
        });
    }
};

TEST(SmoothingLimits, FollowTheLevel) {
    EXPECT_EQ(SmoothingLimitsOf(0), (SmoothingLimits{3.0, 25.0}));
    EXPECT_EQ(SmoothingLimitsOf(1), (SmoothingLimits{8.0, 45.0}));
    EXPECT_EQ(SmoothingLimitsOf(2), (SmoothingLimits{15.0, 70.0}));
    // A level past the last one gets the limits of level 2.
    EXPECT_EQ(SmoothingLimitsOf(7), (SmoothingLimits{15.0, 70.0}));
}

TEST_F(SmoothLine, ASmoothedPolylineIsOneStepThatUndoGivesBackExactly) {
    const LONG arc = AddPolyline(FineArc());
    const LONG line = AddLine({0, 0}, {5, 1});
    Select({arc, line});
    const auto records = Records({arc, line});
    AnswerLevel(IDOK, 2);
    EXPECT_EQ(MakeCommand<SmoothLineCmd>()->OnClick(), S_OK);
    EXPECT_NE(PolylinePointsOf(arc), FineArc());
    EXPECT_EQ(Record(line), records.at(line));
    EXPECT_EQ(Setting("RUNTIMECFG", "SmoothLine_JB"), "2");
    EXPECT_TRUE(UndoOnce());
    // Nothing is left to undo after one undo, so smoothing was recorded as a single step.
    EXPECT_FALSE(CanUndo());
    EXPECT_EQ(Records({arc, line}), records);
}

TEST_F(SmoothLine, LongSegmentsStayAsTheyAre) {
    // Segments of 40 with right-angle corners are too coarse even for level 2.
    const Points zigzag = {{0, 0}, {40, 0}, {40, 40}, {80, 40}};
    const LONG id = AddPolyline(zigzag);
    Select({id});
    const auto record = Record(id);
    AnswerLevel(IDOK, 2);
    EXPECT_EQ(MakeCommand<SmoothLineCmd>()->OnClick(), S_OK);
    EXPECT_EQ(Record(id), record);
}

TEST_F(SmoothLine, EscapeAndLockedLayersChangeNothing) {
    const LONG arc = AddPolyline(FineArc());
    Select({arc});
    AnswerLevel(IDCANCEL, 2);
    EXPECT_EQ(MakeCommand<SmoothLineCmd>()->OnClick(), S_OK);
    EXPECT_EQ(PolylinePointsOf(arc), FineArc());
    EXPECT_FALSE(CanUndo());

    const LONG locked = Add(Polyline(FineArc()), locked_.Get());
    Select({locked});
    EXPECT_FALSE(IsEnabled(MakeCommand<SmoothLineCmd>()));
    // Run takes the level directly, without the dialog or the enabled state, so the edit itself
    // has to respect the locked layer.
    MakeCommand<SmoothLineCmd>()->Run(2);
    EXPECT_EQ(PolylinePointsOf(locked), FineArc());
}

}  // namespace
