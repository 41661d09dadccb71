/*
 * Runs the two mirror commands on selected objects and checks the resulting points, boxes, events
 * and undo steps. Both commands reflect about the middle of the box around the whole selection, so
 * a single object stays in its box while several can change places. A right triangle is used for
 * single objects because its points show the direction of a reflection, which a rectangle's box
 * would hide.
 */
#include "commands/draw/transform/MirrorCommands.h"

#include <gtest/gtest.h>

#include "tests/commands/draw/TransformCommandFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

class Mirror : public TransformCommandFixture {
protected:
    // The right triangle with its right angle at the lower left of the box (20, 20)-(30, 25).
    LONG AddTriangle() { return Add(Polyline({{20, 20}, {30, 20}, {20, 25}, {20, 20}})); }

    // Makes a fresh command for the axis and clicks it; the command takes its objects from the
    // selection, so select first.
    void Click(MirrorAxis axis) {
        if (axis == MirrorAxis::Horizontal)
            EXPECT_EQ(MakeCommand<MirrorElementHCmd>()->OnClick(), S_OK);
        else
            EXPECT_EQ(MakeCommand<MirrorElementVCmd>()->OnClick(), S_OK);
    }
};

struct MirrorCase {
    MirrorAxis axis;
    Points triangle;  // where the triangle's points go
};

class MirrorTriangle : public Mirror, public testing::WithParamInterface<MirrorCase> {};

// In the box (20, 20)-(30, 25) the horizontal axis sends y to 45 - y, so (20, 20) becomes (20,
// 25); the vertical one sends x to 50 - x, so it becomes (30, 20). The order of the points is
// kept. One event naming the object and one undo show that it is a single step.
TEST_P(MirrorTriangle, TurnsTheTriangleInItsBoxAsOneStepThatTwiceOrOneUndoRestores) {
    const LONG id = AddTriangle();
    Select({id});
    Click(GetParam().axis);
    ExpectNear(PolylinePointsOf(id), GetParam().triangle, "mirrored");
    EXPECT_EQ(BoxOf(id), (Box{20, 30, 20, 25}));
    EXPECT_EQ(ElementEvents(ChangeType_ModifyGeo), std::vector<std::vector<LONG>>{{id}});
    EXPECT_TRUE(UndoOnce());
    ExpectNear(PolylinePointsOf(id), {{20, 20}, {30, 20}, {20, 25}, {20, 20}}, "undone");
    Click(GetParam().axis);
    Click(GetParam().axis);
    ExpectNear(PolylinePointsOf(id), {{20, 20}, {30, 20}, {20, 25}, {20, 20}}, "twice");
}

INSTANTIATE_TEST_SUITE_P(BothAxes, MirrorTriangle,
                         testing::Values(MirrorCase{MirrorAxis::Horizontal, {{20, 25}, {30, 25}, {20, 20}, {20, 25}}},
                                         MirrorCase{MirrorAxis::Vertical, {{30, 20}, {20, 20}, {30, 25}, {30, 20}}}));

// The common box is (0, 0)-(10, 40). About its vertical middle line x = 5 both boxes map onto
// themselves; about y = 20 the range 0 to 10 becomes 30 to 40 and the other way round.
TEST_F(Mirror, TwoObjectsOneAboveTheOtherChangePlacesAboutTheHorizontalAxisOnly) {
    const LONG low = AddRectangle({0, 0}, {10, 10});
    const LONG high = AddRectangle({0, 30}, {10, 40});
    Select({low, high});
    Click(MirrorAxis::Vertical);
    EXPECT_EQ(BoxOf(low), (Box{0, 10, 0, 10}));
    EXPECT_EQ(BoxOf(high), (Box{0, 10, 30, 40}));
    Click(MirrorAxis::Horizontal);
    EXPECT_EQ(BoxOf(low), (Box{0, 10, 30, 40}));
    EXPECT_EQ(BoxOf(high), (Box{0, 10, 0, 10}));
}

TEST_F(Mirror, BothAreDisabledAndChangeNothingForALockedObjectOrAnEmptySelection) {
    const LONG open = AddTriangle();
    const LONG locked = Add(Polyline({{50, 50}, {60, 50}, {50, 55}, {50, 50}}), locked_.Get());
    const auto h = MakeCommand<MirrorElementHCmd>();
    const auto v = MakeCommand<MirrorElementVCmd>();
    EXPECT_FALSE(IsEnabled(h));
    EXPECT_FALSE(IsEnabled(v));
    // Clicked while disabled and with nothing selected: the command must check for itself and not
    // rely on its caller asking get_Enabled first.
    h->OnClick();
    // One locked object blocks the whole selection, so the open triangle must not be mirrored
    // alone.
    Select({open, locked});
    EXPECT_FALSE(IsEnabled(h));
    EXPECT_FALSE(IsEnabled(v));
    h->OnClick();
    v->OnClick();
    ExpectNear(PolylinePointsOf(open), {{20, 20}, {30, 20}, {20, 25}, {20, 20}}, "open");
    ExpectNear(PolylinePointsOf(locked), {{50, 50}, {60, 50}, {50, 55}, {50, 50}}, "locked");
    EXPECT_FALSE(CanUndo());
    EXPECT_TRUE(ElementEvents(ChangeType_ModifyGeo).empty());
    // The same command objects become enabled, so the state follows the selection at the time of
    // asking.
    Select({open});
    EXPECT_TRUE(IsEnabled(h));
    EXPECT_TRUE(IsEnabled(v));
}

}  // namespace
