/*
 * Feeds mouse messages to the three-point arc tool and checks the arc it makes, the presses it
 * ignores and the preview it wipes. PointCount tells how many points are held; the third accepted
 * press creates the object and brings the count back to 0. Results are read back from the drawing
 * by the new object's id.
 */
#include "commands/draw/shapes/Create3PointArcCmd.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/commands/draw/DrawingToolFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

class ArcTool : public DrawingToolFixture {
protected:
    com::ComPtr<IUxGeCircArc2d> ArcOf(LONG id) { return GeometryOf(id).As<IUxGeCircArc2d>(); }
};

TEST_F(ArcTool, ThreePressesMakeTheArcThroughThem) {
    auto tool = Activate<Create3PointArcCmd>();
    Click({0, 0});
    Move({5, 5});
    // A right press sets a point just as a left one does, so this is the second of the three.
    EXPECT_EQ(Send(WM_RBUTTONDOWN, MK_RBUTTON, {5, 5}), S_OK);
    EXPECT_EQ(tool->PointCount(), 2);
    Move({10, 0});
    Click({10, 0});
    EXPECT_EQ(tool->PointCount(), 0);
    const LONG id = OnlyCreated();
    auto arc = ArcOf(id);
    ASSERT_TRUE(arc);
    double radius = 0;
    arc->get_radius(&radius);
    // The circle through (0, 0), (5, 5) and (10, 0) has its centre at (5, 0), 5 away from each
    // point.
    EXPECT_NEAR(radius, 5, 1e-9);
    com::ComPtr<IUxGePoint2d> centre;
    arc->get_center(centre.Put());
    const XY c = Read(centre.Get());
    EXPECT_NEAR(c.x, 5, 1e-9);
    EXPECT_NEAR(c.y, 0, 1e-9);
    auto curve = arc.As<IUxGeCurve2d>();
    const ge::Point2d start = StartOf(curve.Get()), end = EndOf(curve.Get());
    EXPECT_NEAR(start.x, 0, 1e-9);
    EXPECT_NEAR(end.x, 10, 1e-9);
    // Over (5, 5): the arc's middle lies above the chord.
    com::ComPtr<IUxGePoint2dArray> samples;
    // Centre, radius and ends are the same for the lower half circle; only the middle one of three
    // samples tells them apart.
    ASSERT_EQ(curve->getSamplePoints(3, samples.Put()), S_OK);
    com::ComPtr<IUxGePoint2d> middle;
    samples->GetAt(1, middle.Put());
    EXPECT_NEAR(Read(middle.Get()).x, 5, 1e-9);
    EXPECT_NEAR(Read(middle.Get()).y, 5, 1e-9);
    EXPECT_EQ(Selected(), std::vector<LONG>{id});
    undo_->Undo();
    EXPECT_FALSE(InDrawing(id));
}

TEST_F(ArcTool, PressesOnEarlierPointsAreIgnored) {
    auto tool = Activate<Create3PointArcCmd>();
    Click({50, 50});
    Click({50, 50});
    EXPECT_EQ(tool->PointCount(), 1);
    Click({55, 55});
    // Both held points are tried, not just the latest one.
    Click({50, 50});
    Click({55, 55});
    EXPECT_EQ(tool->PointCount(), 2);
    EXPECT_TRUE(Created().empty());
}

TEST_F(ArcTool, CollinearPressesStillMakeAnArc) {
    Activate<Create3PointArcCmd>();
    Click({20, 20});
    Click({30, 20});
    Click({40, 20});
    // No finite circle passes through three points on a line, yet an arc is made. Its ends are
    // compared more loosely, at 1e-6 instead of 1e-9.
    auto arc = ArcOf(OnlyCreated());
    ASSERT_TRUE(arc);
    auto curve = arc.As<IUxGeCurve2d>();
    EXPECT_NEAR(StartOf(curve.Get()).x, 20, 1e-6);
    EXPECT_NEAR(EndOf(curve.Get()).x, 40, 1e-6);
}

TEST_F(ArcTool, TheRubberBandLeavesNothingOnceTheArcIsCancelled) {
    auto tool = Activate<Create3PointArcCmd>();
    Move({20, 20});
    const QImage before = Screen();
    Click({20, 20});
    Move({40, 60});
    EXPECT_NE(Screen(), before);
    // The pointer returns to where it was for the first picture, so a difference could only come
    // from leftovers of the preview.
    Move({20, 20});
    VARIANT_BOOL done = VARIANT_FALSE;
    tool->Deactivate(&done);
    EXPECT_EQ(tool->PointCount(), 0);
    EXPECT_EQ(Screen(), before);
}

}  // namespace
