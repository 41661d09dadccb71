/*
 * Checks a tool that moves the selected curve by one of its nodes: the first click takes a node as
 * base, the second gives its new place. The second click snaps to other objects, a rubber band
 * shows the result meanwhile, and the move is one undoable step. Clicking another curve instead of
 * a node changes the selection. Expected boxes follow from the mover (20, 20)-(40, 30), which is
 * 20 wide and 10 high, and the target corner at (100, 100).
 */
#include "commands/draw/transform/MoveDataByNodeCmd.h"

#include <gtest/gtest.h>

#include <QImage>

#include "tests/commands/draw/TransformCommandFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

class MoveByNode : public TransformCommandFixture {
protected:
    // The rectangle to move, selected, and another one whose corner is the target.
    void SetUp() override {
        TransformCommandFixture::SetUp();
        mover_ = AddRectangle({20, 20}, {40, 30});
        target_ = AddRectangle({100, 100}, {130, 120});
        Select({mover_});
        tool_ = Activate<MoveDataByNodeCmd>();
    }
    // Tests for exact black, the colour in which the band and the node squares show on the screen
    // image.
    static bool IsBlack(const QImage& screen, XY at) {
        const QPoint pixel = Pixel(at.x, at.y);
        return screen.pixelColor(pixel) == QColor(Qt::black);
    }

    LONG mover_ = -1, target_ = -1;
    com::ComPtr<MoveDataByNodeCmd> tool_;
};

// The base (20, 20) goes to the snapped (100, 100), a shift of 80 on both axes. Without snapping
// the corner would land on the clicked (101, 102), so the points are compared exactly.
TEST_F(MoveByNode, ACornerClickedOntoAnotherCornerMakesThemCoincideExactlyAsOneStep) {
    Click({20, 20});
    Click({101, 102});  // snaps onto the other rectangle's corner
    EXPECT_EQ(PolylinePointsOf(mover_).front(), (XY{100, 100}));
    EXPECT_EQ(BoxOf(mover_), (Box{100, 120, 100, 110}));
    EXPECT_EQ(BoxOf(target_), (Box{100, 130, 100, 120}));
    EXPECT_EQ(ElementEvents(ChangeType_MoveGeo), std::vector<std::vector<LONG>>{{mover_}});
    EXPECT_TRUE(UndoOnce());
    EXPECT_EQ(BoxOf(mover_), (Box{20, 40, 20, 30}));
    EXPECT_EQ(Selected(), std::vector<LONG>{mover_});
}

// The first move shifts by (20, 30) and leaves the clicked corner at (60, 60). The third click
// takes that corner as a new base, and the last shifts by (10, 5), ending at (50, 55)-(70, 65).
TEST_F(MoveByNode, TheToolStaysForTheNextNode) {
    Click({40, 30});
    Click({60, 60});
    Click({60, 60});
    Click({70, 65});
    EXPECT_EQ(BoxOf(mover_), (Box{50, 70, 55, 65}));
}

TEST_F(MoveByNode, AClickOnAnotherCurveMakesItTheWorkingObjectAndOneBesideTheNodesDoesNothing) {
    Click({30, 20});  // the selected rectangle's edge, away from its nodes
    EXPECT_EQ(Selected(), std::vector<LONG>{mover_});
    // Had the click on the edge set a base, this one would have moved the rectangle.
    Click({60, 60});
    EXPECT_EQ(BoxOf(mover_), (Box{20, 40, 20, 30}));
    Click({115, 100});  // the other rectangle's edge
    EXPECT_EQ(Selected(), std::vector<LONG>{target_});
    EXPECT_EQ(Events().back(), (MapEvent{ChangeType_SelectionChange, {}, false}));
    EXPECT_FALSE(CanUndo());
}

TEST_F(MoveByNode, EscDropsTheBaseAndTheNextClickChoosesAgain) {
    Click({20, 20});
    Move({60, 60});
    Key(VK_ESCAPE);
    // With the base dropped, this click finds no node and changes nothing. If the base were still
    // held, it would move the corner to (60, 60).
    Click({60, 60});
    EXPECT_EQ(BoxOf(mover_), (Box{20, 40, 20, 30}));
    // The band would be the rectangle (60, 60)-(80, 70), and (70, 60) is the middle of its lower
    // edge.
    EXPECT_FALSE(IsBlack(Screen(), {70, 60})) << "the rubber band is gone";
    Click({40, 20});
    Click({50, 50});
    EXPECT_EQ(BoxOf(mover_), (Box{30, 50, 50, 60}));
}

TEST_F(MoveByNode, AfterARepaintWhilePlacingTheNodeSquaresAndTheBandShowAgain) {
    Click({20, 20});
    Move({60, 60});
    EXPECT_TRUE(IsBlack(Screen(), {70, 60})) << "band before the repaint";
    // A repaint draws the view afresh and loses temporary drawing, so the tool has to put its node
    // squares and band back by itself.
    Call(kestrix::ViewOf(app_.Get()), &IUxView::Refresh);
    const QImage screen = Screen();
    EXPECT_TRUE(IsBlack(screen, {70, 60})) << "band after the repaint";
    // The node squares reach two pixels round the corners, the start of the closed outline too.
    EXPECT_TRUE(IsBlack(screen, {18, 22})) << "node square at the start";
    EXPECT_TRUE(IsBlack(screen, {38, 22})) << "node square at the next corner";
    // The same offset from the target's corner at (100, 100): only the working object shows its
    // nodes.
    EXPECT_FALSE(IsBlack(screen, {98, 102})) << "no node square on the other rectangle";
}

TEST_F(MoveByNode, ALockedSelectionDoesNotMove) {
    Click({20, 20});
    // Locked after the base was taken, so the tool must look at the lock when placing and not only
    // at the start.
    open_->put_Lock(VARIANT_TRUE);
    Click({101, 101});
    EXPECT_EQ(BoxOf(mover_), (Box{20, 40, 20, 30}));
    EXPECT_FALSE(CanUndo());
}

// Lines and polylines qualify. Two objects, none, a point, an envelope and objects on locked or
// hidden layers do not.
TEST_F(MoveByNode, IsEnabledForOneGeometryCurveOnAVisibleUnlockedLayer) {
    const LONG locked = AddRectangle({0, 0}, {5, 5}, locked_.Get());
    const LONG hidden = AddRectangle({0, 0}, {5, 5}, hidden_.Get());
    const LONG point = AddPoint({3, 3});
    const LONG envelope = AddEnvelope({0, 0}, {1, 1});
    const LONG line = AddLine({0, 0}, {5, 5});
    const struct {
        std::vector<LONG> selection;
        bool enabled;
    } cases[] = {{{mover_}, true},  {{line}, true},    {{mover_, target_}, false}, {{}, false},
                 {{locked}, false}, {{hidden}, false}, {{point}, false},           {{envelope}, false}};
    for (const auto& c : cases) {
        Select(c.selection);
        EXPECT_EQ(IsEnabled(tool_), c.enabled) << testing::PrintToString(c.selection);
    }
}

// Each part gives its own start and end, so the joint (10, 0) appears twice; code using the nodes
// must expect duplicates.
TEST(CurveNodes, AreTheCharacteristicPointsOfTheCurveTakenAsAComposite) {
    const auto nodes = [](const Curve& curve) {
        Points points;
        for (const ge::Point2d& p : CurveNodes(curve.Get())) points.push_back({p.x, p.y});
        return points;
    };
    ExpectNear(nodes(Line({0, 0}, {10, 0})), {{0, 0}, {10, 0}}, "line");
    const auto composite = Composite({Line({0, 0}, {10, 0}), Line({10, 0}, {10, 5})});
    ExpectNear(nodes(composite.As<IUxGeCurve2d>()), {{0, 0}, {10, 0}, {10, 0}, {10, 5}}, "composite");
}

}  // namespace
