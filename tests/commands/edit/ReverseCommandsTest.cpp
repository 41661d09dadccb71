/*
 * Runs the colour-reversing and data-reversing commands on small drawings and compares drawing
 * order, stored records and layer codes around each edit. The inherited helpers do the common
 * checking: one runs an edit, undoes it and redoes it, the other clicks a command that must leave
 * the drawing and the undo state alone. The first leaves the edit done, so the tests go on to
 * inspect its result directly.
 */
#include "commands/edit/arrange/ReverseCommands.h"

#include <gtest/gtest.h>

#include "tests/commands/edit/ObjectCommandFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

class ReverseCommands : public ObjectCommandFixture {
protected:
    bool ColourReversed(LONG id) {
        com::ComPtr<IImageDibManage> picture;
        Entity(id).As<IUxDbImage>()->GetDibManage(picture.Put());
        VARIANT_BOOL reversed = VARIANT_FALSE;
        picture->get_bReverseColor(&reversed);
        return reversed != VARIANT_FALSE;
    }
};

TEST_F(ReverseCommands, ReverseColourSwitchesTheFlagOfAOneBitPictureInOneStep) {
    const LONG picture = AddPicture(true);
    Select({picture});
    auto command = MakeCommand<ReverseColorCmd>();
    ASSERT_TRUE(IsEnabled(command));
    ExpectOneStep([&] { ASSERT_EQ(command->OnClick(), S_OK); });
    EXPECT_TRUE(ColourReversed(picture));
    EXPECT_EQ(ElementEvents(ChangeType_ModifyGeo).back(), std::vector<LONG>{picture});
    // The one-step check ends with a redo, so the flag is set here and a second click has to clear
    // it.
    ASSERT_EQ(command->OnClick(), S_OK);
    EXPECT_FALSE(ColourReversed(picture));
}

TEST_F(ReverseCommands, ReverseColourIsDisabledForAnythingButOneUnlockedOneBitPicture) {
    const LONG colour = AddPicture(false);
    const LONG oneBit = AddPicture(true);
    const LONG locked = AddPicture(true, locked_.Get());
    const LONG line = AddLine({0, 0}, {10, 0});
    // The first list names its type because the bare braces after it give nothing to deduce the
    // element type from; the last one is an empty selection.
    for (const std::vector<LONG>& selection : {std::vector<LONG>{colour}, {locked}, {oneBit, colour}, {line}, {}}) {
        Select(selection);
        EXPECT_FALSE(IsEnabled(MakeCommand<ReverseColorCmd>())) << testing::PrintToString(selection);
    }
    Select({line});
    ExpectNothingDone(MakeCommand<ReverseColorCmd>());
}

TEST_F(ReverseCommands, FeatureObjectsFollowTheOthersInReverseWithTheirCurvesReversed) {
    const LONG a = AddLine({0, 0}, {10, 0});
    const LONG s = AddLine({0, 5}, {10, 5}, system_layer_.Get());
    const LONG b = AddPolyline({{0, 10}, {10, 10}, {10, 20}}, hidden_.Get());
    const LONG picture = AddPicture(true);
    ExpectOneStep([&] { ASSERT_EQ(MakeCommand<ReverseMapDataCmd>()->OnClick(), S_OK); });
    // s, on the system layer, comes first and keeps its direction; the objects added as a, b,
    // picture follow backwards, b included although its layer is hidden.
    EXPECT_EQ(Order(), (std::vector<LONG>{s, picture, b, a}));
    EXPECT_EQ(Ends(a), (Points{{10, 0}, {0, 0}}));
    EXPECT_EQ(Ends(s), (Points{{0, 5}, {10, 5}}));
    EXPECT_EQ(PolylinePointsOf(b), (Points{{10, 20}, {10, 10}, {0, 10}}));

    // Twice gives the feature objects their order and directions back, behind the others.
    ASSERT_EQ(MakeCommand<ReverseMapDataCmd>()->OnClick(), S_OK);
    EXPECT_EQ(Order(), (std::vector<LONG>{s, a, b, picture}));
    EXPECT_EQ(Ends(a), (Points{{0, 0}, {10, 0}}));
}

TEST_F(ReverseCommands, ReverseDataOnADrawingWithoutFeatureObjectsDoesNothing) {
    auto command = MakeCommand<ReverseMapDataCmd>();
    ExpectNothingDone(command);
    AddLine({0, 5}, {10, 5}, system_layer_.Get());
    // Drops the events of the insertion, so that an empty list afterwards speaks for the click
    // alone.
    Events().clear();
    ExpectNothingDone(command);
    EXPECT_TRUE(Events().empty());
}

}  // namespace
