/*
 * Exercises a two-click measuring tool: the first click sets the start, moving updates a line and
 * a read-out, and the second click ends the measurement. The tests send clicks, moves and keys
 * through the fixture, then compare the read-out's text, the recorded message boxes or whole
 * screen images. Screen images taken before and after prove that temporary drawing is wiped
 * completely. The tool is activated and clicked in SetUp, since the read-out has to exist before a
 * test looks at it.
 */
#include "commands/draw/MeasureCmd.h"

#include <gtest/gtest.h>

#include <QWheelEvent>

#include "tests/commands/draw/ViewCommandFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

// The angle is taken by quadrant and counts upward y as positive: (3, 4) gives 53.1, (-1, -1)
// gives -135.0. Pointing straight left gives 180.0, not -180.0.
TEST(MeasurementText, GivesTheLengthAndTheAngleFromMinus180To180) {
    struct Case {
        XY end;
        const char* text;
    };
    const Case cases[] = {
        {{3, 4}, "Len:5.0000 Angle:53.1"},
        {{-2, 0}, "Len:2.0000 Angle:180.0"},
        {{0, -7}, "Len:7.0000 Angle:-90.0"},
        {{-1, -1}, "Len:1.4142 Angle:-135.0"},
    };
    for (const Case& c : cases) EXPECT_EQ(MeasurementText(0, 0, c.end.x, c.end.y), QString::fromUtf8(c.text));
}

class Measure : public ViewCommandFixture {
protected:
    void SetUp() override {
        ViewCommandFixture::SetUp();
        tool_cmd_ = Activate<MeasureCmd>();
        tool_cmd_->OnClick();
        ASSERT_TRUE(tool_cmd_->ReadOut());
    }

    QString ReadOut() { return tool_cmd_->ReadOut()->Text(); }
    bool ReadOutShown() { return tool_cmd_->ReadOut()->isVisible(); }
    // Text and caption of each message box asked for so far, oldest first.
    std::vector<std::pair<QString, QString>> Messages() {
        std::vector<std::pair<QString, QString>> messages;
        for (const auto& asked : ui::ModalScript::Instance().Asked()) messages.emplace_back(asked.text, asked.caption);
        return messages;
    }

    com::ComPtr<MeasureCmd> tool_cmd_;
};

// Values out of range go to the nearest end: 7 becomes 2, -3 becomes 1.
TEST_F(Measure, ShowModeIsKeptBetweenOneAndTwo) {
    for (const auto& [given, kept] : {std::pair<short, short>{7, 2}, {-3, 1}, {0, 1}, {2, 2}, {1, 1}}) {
        tool_cmd_->put_ShowMode(given);
        short mode = 0;
        EXPECT_EQ(tool_cmd_->get_ShowMode(&mode), S_OK);
        EXPECT_EQ(mode, kept) << given;
    }
}

TEST_F(Measure, TheReadOutFollowsTheCursorInsideTheViewOnly) {
    Click({20, 20});
    Move({23, 24});
    EXPECT_EQ(ReadOut(), QString::fromUtf8("Len:5.0000 Angle:53.1"));
    EXPECT_TRUE(ReadOutShown());
    // The window sits 15 pixels right of and below the cursor, in global coordinates because it is
    // placed on the screen.
    EXPECT_EQ(tool_cmd_->ReadOut()->pos(), window_->mapToGlobal(Pixel(23, 24)) + QPoint(15, 15));
    // x = 250 lies outside the view. The measurement goes on, so coming back shows the read-out
    // again, still counted from (20, 20).
    Move({250, 24});
    EXPECT_FALSE(ReadOutShown());
    Move({60, 20});
    EXPECT_TRUE(ReadOutShown());
    EXPECT_EQ(ReadOut(), QString::fromUtf8("Len:40.0000 Angle:0.0"));
}

// Ctrl turns the end (50, 90) into (50, 20), 30 to the right of the start; Shift turns it into
// (20, 90), 70 above it. Ctrl is released first so that Shift acts alone.
TEST_F(Measure, CtrlKeepsTheStartsYAndShiftItsX) {
    Click({20, 20});
    HoldControl(true);
    Move({50, 90});
    EXPECT_EQ(ReadOut(), QString::fromUtf8("Len:30.0000 Angle:0.0"));
    HoldControl(false);
    ui::KeyStateTracker::Instance().Set(VK_SHIFT, true);
    Move({50, 90});
    EXPECT_EQ(ReadOut(), QString::fromUtf8("Len:70.0000 Angle:90.0"));
}

TEST_F(Measure, TheLineIsDrawnInvertingAndWipedAtTheSecondClick) {
    const QImage before = Screen();
    Click({20, 20});
    Move({120, 20});
    // (70, 20) is halfway along the line, away from both ends and their markers.
    EXPECT_NE(Screen().pixel(Pixel(70, 20)), before.pixel(Pixel(70, 20)));
    Click({120, 20});
    EXPECT_EQ(Screen(), before);
    // The line is empty again: moving shows no read-out.
    Move({130, 40});
    EXPECT_FALSE(ReadOutShown());
}

// In mode 2 moving shows nothing, and the text appears once, in a box, at the second click.
TEST_F(Measure, ShowModeTwoReportsAtTheSecondClickInABox) {
    tool_cmd_->put_ShowMode(2);
    Click({0, 0});
    Move({3, 4});
    EXPECT_FALSE(ReadOutShown());
    Click({3, 4});
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], (std::pair{QString::fromUtf8("Len:5.0000 Angle:53.1"), QString("Message")}));
}

TEST_F(Measure, SpaceSwitchesSnappingWithAMessageEachTime) {
    Add(Line({50, 50}, {100, 50}));
    Move({51, 51});
    // The cursor's hot spot tells the two states apart: (10, 10) while snapping, (15, 15) without.
    EXPECT_EQ(HotSpotOf(tool_.Get()), QPoint(10, 10));
    Key(VK_SPACE);
    Move({51, 51});
    EXPECT_EQ(HotSpotOf(tool_.Get()), QPoint(15, 15));
    Key(VK_SPACE);
    EXPECT_EQ(Messages(),
              (std::vector<std::pair<QString, QString>>{{"No Snap Node!", "Message"}, {"Snap Node!", "Message"}}));
    // Snapping is back on: the start snaps onto the line's end.
    Click({51, 51});
    Move({54, 55});
    // From the snapped start (50, 50) the distance is the root of 16 + 25, 6.4031. A start at the
    // clicked (51, 51) would have given 5.0000 and 53.1.
    EXPECT_EQ(ReadOut(), QString::fromUtf8("Len:6.4031 Angle:51.3"));
}

// No click is made, so the only temporary drawing is the snap marker.
TEST_F(Measure, TheSnapMarkerIsWipedWhenThePointerLeaves) {
    Add(Line({50, 50}, {100, 50}));
    const QImage before = Screen();
    Move({51, 51});
    EXPECT_NE(Screen(), before);
    Move({150, 150});
    EXPECT_EQ(Screen(), before);
}

// Turning forward shrinks the view to 160 a side and turning back widens it to 240. Map point (50,
// 150), under the cursor, keeps its place a quarter in from the left and from the top: (50 - 10) /
// 160 and (50 + 10) / 240.
TEST_F(Measure, AForwardWheelTurnOverTheReadOutZoomsInAboutTheCursor) {
    struct Case {
        int delta;
        Box expected;
    };
    for (const Case& c : {Case{120, {10, 170, 30, 190}}, Case{-120, {-10, 230, -30, 210}}}) {
        // Each case changes the view, so the next has to start from the full bounds again.
        transformation_->SetVisibleBounds(0, kSide, 0, kSide);
        const QPointF global = window_->mapToGlobal(QPointF(50, 50));
        // The local position (0, 0) differs from the global one on purpose: the zoom must use the
        // cursor's place on the screen, translated into the view.
        QWheelEvent wheel(QPointF(0, 0), global, QPoint(), QPoint(0, c.delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(tool_cmd_->ReadOut(), &wheel);
        const Box v = Visible();
        EXPECT_NEAR(v.xMin, c.expected.xMin, 1e-9);
        EXPECT_NEAR(v.xMax, c.expected.xMax, 1e-9);
        EXPECT_NEAR(v.yMin, c.expected.yMin, 1e-9);
        EXPECT_NEAR(v.yMax, c.expected.yMax, 1e-9);
    }
}

TEST_F(Measure, DeactivateWipesTheLineAndHidesTheReadOutButKeepsTheMeasurement) {
    const QImage before = Screen();
    Click({20, 20});
    Move({23, 24});
    VARIANT_BOOL answer = VARIANT_FALSE;
    EXPECT_EQ(tool_->Deactivate(&answer), S_OK);
    EXPECT_FALSE(ReadOutShown());
    EXPECT_EQ(Screen(), before);
    // The next click ends the measurement that was kept, from its start.
    tool_cmd_->put_ShowMode(2);
    Click({50, 60});
    ASSERT_EQ(Messages().size(), 1u);
    // The start (20, 20) survived, so the click at (50, 60) measures 30 by 40, which is 50.
    EXPECT_EQ(Messages()[0].first, QString::fromUtf8("Len:50.0000 Angle:53.1"));
}

}  // namespace
