// The outline as curves of the geometry library, and the bulge arcs checked against the
// library's own arc through two points with a height.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "commands/draw/shx/ShxArcs.h"
#include "commands/draw/shx/ShxFontFile.h"
#include "commands/draw/shx/ShxOutlineCurves.h"
#include "platform/ge/CircArc2d.h"
#include "platform/ge/Polyline2d.h"
#include "tests/commands/draw/shx/ShxTestFonts.h"
#include "tests/support/TempFolder.h"

namespace {

using kestrix::ShxArcStroke;
using kestrix::ShxPoint;
using kestrix::ShxStroke;

// The tolerance applies to each coordinate separately, not to the distance between the points.
void ExpectPointNear(const ge::Point2d& actual, double x, double y, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
}

TEST(ShxOutlineCurves, PolylineKeepsItsPointsInOrder) {
    const auto curve = kestrix::ToOutlineCurve(shx_test::Poly({{0, 0}, {1, 0.5}, {-2, 3}}));
    ASSERT_TRUE(curve);
    // The static_cast below is unchecked, so the type has to be asserted first; a failed ASSERT
    // leaves the test before the cast.
    ASSERT_EQ(curve->type(), ge::EntityId::kPolyline2d);
    const auto& polyline = static_cast<const ge::Polyline2d&>(*curve);
    ASSERT_EQ(polyline.numFitPoints(), 3);
    ExpectPointNear(polyline.fitPointAt(1), 1, 0.5);
    ExpectPointNear(polyline.fitPointAt(2), -2, 3);
}

TEST(ShxOutlineCurves, ArcIsCounterClockwiseFromItsStartAngle) {
    // The second arc runs from 7/4 pi to 11/4 pi, so its end angle lies beyond a full turn instead
    // of wrapping to a smaller value. The last one stops about 1e-7 short of a full turn: at
    // radius 2 its ends are some 2e-7 apart, still far more than the 1e-9 tolerance, so swapped
    // ends would be noticed.
    const struct {
        const char* name;
        ShxArcStroke arc;
    } cases[] = {
        {"quarter", {{1, 2}, 3, 0, std::numbers::pi / 2}},
        {"across the x axis", {{0, 0}, 1, 5.49778705, 8.63937965}},
        {"from a negative angle", {{-1, 1}, 0.5, -0.5, 1.0}},
        {"nearly full", {{0, 0}, 2, 0, 6.2831852}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto curve = kestrix::ToOutlineCurve(c.arc);
        ASSERT_TRUE(curve);
        ASSERT_EQ(curve->type(), ge::EntityId::kCircArc2d);
        const auto& arc = static_cast<const ge::CircArc2d&>(*curve);
        EXPECT_FALSE(arc.isClockWise());
        ExpectPointNear(arc.center(), c.arc.center.x, c.arc.center.y);
        EXPECT_NEAR(arc.radius(), c.arc.radius, 1e-12);
        // Only the sweep is compared, so angles shifted by whole turns are accepted. The start and
        // end points checked below fix where the arc lies.
        EXPECT_NEAR(arc.endAng() - arc.startAng(), c.arc.endAngle - c.arc.startAngle, 1e-12);
        const ShxPoint start = kestrix::PointOnArc(c.arc, c.arc.startAngle);
        const ShxPoint end = kestrix::PointOnArc(c.arc, c.arc.endAngle);
        ExpectPointNear(arc.startPoint(), start.x, start.y);
        ExpectPointNear(arc.endPoint(), end.x, end.y);
    }
}

// The reader builds bulge arcs itself; the geometry library's arc from the same two points and
// height must cover the same points (its negative bulges run clockwise from the first point,
// the reader's counter-clockwise from the second).
TEST(ShxOutlineCurves, BulgeArcsMatchTheLibrarysTwoPointArc) {
    // The targets give a horizontal chord, a vertical one and two slanted ones, to either side of
    // the start.
    const ShxPoint from{1, -2};
    for (const ShxPoint to : {ShxPoint{4, -2}, ShxPoint{1, 5}, ShxPoint{-3, -5}, ShxPoint{2.5, -1}}) {
        // A bulge of 127 is a half circle and -128, the lowest signed byte, goes slightly past
        // one. Zero is not in the list: its height would be 0, a straight line without a finite
        // radius.
        for (const int bulge : {127, 100, 64, 1, -1, -64, -127, -128}) {
            SCOPED_TRACE("to (" + std::to_string(to.x) + ", " + std::to_string(to.y) + ") bulge " +
                         std::to_string(bulge));
            const auto move = kestrix::BulgeArc(from, to, static_cast<int8_t>(bulge));
            const auto curve = kestrix::ToOutlineCurve(move.stroke);
            ASSERT_TRUE(curve);
            const auto& ours = static_cast<const ge::CircArc2d&>(*curve);
            const double chord = std::hypot(to.x - from.x, to.y - from.y);
            // The bulge is the arc's height as a fraction of half the chord, in 127ths. From (1,
            // -2) to (4, -2) the chord is 3, so bulge 127 gives height 1.5, the radius of the half
            // circle, and bulge 64 gives about 0.756. The sign picks the side of the chord.
            const double height = chord * bulge / 127.0 * 0.5;
            const ge::CircArc2d theirs({from.x, from.y}, {to.x, to.y}, height, true);
            ExpectPointNear(ours.center(), theirs.center().x, theirs.center().y);
            EXPECT_NEAR(ours.radius(), theirs.radius(), 1e-9);
            EXPECT_NEAR(ours.length(), theirs.length(), 1e-9);
            // Arcs with equal centre, radius and length could still be turned against each other
            // about that centre. The midpoint rules this out and, unlike the start point, does not
            // depend on the direction in which an arc runs.
            const auto mid = [](const ge::CircArc2d& arc) {
                return arc.evalPoint((arc.startAng() + arc.endAng()) / 2);
            };
            ExpectPointNear(mid(ours), mid(theirs).x, mid(theirs).y);
            // The reader's arc always runs counter-clockwise, so for a negative bulge the point
            // the pen came from is the arc's end.
            const ge::Point2d pen = bulge > 0 ? ours.startPoint() : ours.endPoint();
            ExpectPointNear(pen, from.x, from.y);
        }
    }
}

TEST(ShxOutlineCurves, FontOutlineComesAsPolylinesAndArcs) {
    testing_support::TempFolder folder;
    shx_test::TestFontInfo info;
    // The outline is divided by this height, so the expected coordinates below are half of those
    // drawn: the stroke ends at (0, 1) and the arc at (1, 1).
    info.above = 2;
    // A stroke up, then a half circle from (0, 2) to (2, 2) bulging below the chord.
    const auto path =
        shx_test::WriteBytes(folder / "font.shx", shx_test::ShapesFileBytes({{65, {0x24, 0x0C, 2, 0, 127}}}, info));
    kestrix::ShxFontFile font;
    ASSERT_TRUE(font.Load(path));
    std::vector<ge::CurvePtr> curves;
    ASSERT_TRUE(font.CalcOutline(65, curves));
    ASSERT_EQ(curves.size(), 2u);
    ASSERT_EQ(curves[0]->type(), ge::EntityId::kPolyline2d);
    ASSERT_EQ(curves[1]->type(), ge::EntityId::kCircArc2d);
    ExpectPointNear(curves[0]->startPoint(), 0, 0);
    ExpectPointNear(curves[0]->endPoint(), 0, 1);
    ExpectPointNear(curves[1]->startPoint(), 0, 1);
    ExpectPointNear(curves[1]->endPoint(), 1, 1);
    // The half circle has centre (1, 2) and radius 1, so it dips to y = 1. Halved, that is centre
    // (0.5, 1) and radius 0.5, with its lowest point at (0.5, 0.5). An arc bulging upwards would
    // have the same end points but a box from y = 1 to 1.5.
    const ge::BoundBlock2d box = curves[1]->orthoBoundBlock();
    ExpectPointNear(box.minPoint(), 0, 0.5);
    ExpectPointNear(box.maxPoint(), 1, 1);

    // A shape the font lacks is refused, and the curves already in the caller's list stay there.
    EXPECT_FALSE(font.CalcOutline(66, curves));
    EXPECT_EQ(curves.size(), 2u);
}

}  // namespace
