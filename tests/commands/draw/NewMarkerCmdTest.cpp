/*
 * Checks the tool that places a point at each button press: where the point lands, which layer
 * receives it, and whether it takes on the machine engrave setting. Presses go through the
 * fixture, and the objects are read back in the order of their creation.
 */
#include "commands/draw/shapes/NewMarkerCmd.h"

#include <gtest/gtest.h>

#include "tests/commands/draw/DrawingToolFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

using MarkerTool = DrawingToolFixture;

TEST_F(MarkerTool, EachPressOfEitherButtonPlacesOneSelectedUnsnappedPoint) {
    Add(Line({100, 100}, {150, 100}));
    Activate<NewMarkerCmd>();
    // The press is about 1.4 units from the line's end at (100, 100), near enough that a snapping
    // tool would have moved the point there.
    Press({101, 101});
    EXPECT_EQ(Send(WM_RBUTTONDOWN, MK_RBUTTON, {40, 30}), S_OK);
    const auto ids = Created();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(KindOfGeometry(ids[0]), UxPointEnt2dType);
    EXPECT_EQ(Read(GeometryOf(ids[0]).As<IUxGePoint2d>().Get()), (XY{101, 101}));
    EXPECT_EQ(Read(GeometryOf(ids[1]).As<IUxGePoint2d>().Get()), (XY{40, 30}));
    EXPECT_EQ(Selected(), std::vector<LONG>{ids[1]});
    undo_->Undo();
    EXPECT_FALSE(InDrawing(ids[1]));
    EXPECT_TRUE(InDrawing(ids[0]));
}

TEST_F(MarkerTool, GoesToItsOwnLayerUntilThatIsCleared) {
    auto tool = Activate<NewMarkerCmd>();
    EXPECT_EQ(tool->SetLayer(hidden_.Get()), S_OK);
    map_->put_CurrentLayer(locked_.Get());
    Press({10, 10});
    // An object that is not a layer is accepted with S_OK but clears the tool's own layer, so the
    // next point goes to the map's current layer. Null does the same below.
    EXPECT_EQ(tool->SetLayer(Point({1, 1}).Get()), S_OK);
    Press({20, 10});
    EXPECT_EQ(tool->SetLayer(hidden_.Get()), S_OK);
    EXPECT_EQ(tool->SetLayer(nullptr), S_OK);
    Press({30, 10});
    const auto ids = Created();
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(LayerOfObject(ids[0]), hidden_);
    EXPECT_EQ(LayerOfObject(ids[1]), locked_);
    EXPECT_EQ(LayerOfObject(ids[2]), locked_);
}

TEST_F(MarkerTool, FollowsSupportMachineEngrave) {
    SetSetting("TechcisMode", "SupportMachineEngrave", "3");
    Activate<NewMarkerCmd>();
    Press({10, 10});
    EXPECT_TRUE(IsMachineEngrave(OnlyCreated()));
}

}  // namespace
