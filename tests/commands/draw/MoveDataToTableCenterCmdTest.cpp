/*
 * Tests the command that centres drawing data on the table, or the table on the data, by calling
 * OnClick and comparing boxes, events and undo results. SetUp adds a rectangle with the box {10,
 * 30, 10, 50} and then clears the events, so what is recorded afterwards comes from the test
 * itself. A Box lists xMin, xMax, yMin, yMax.
 */
#include "commands/draw/transform/MoveDataToTableCenterCmd.h"

#include <gtest/gtest.h>

#include "tests/commands/draw/ViewCommandFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

class MoveDataToTableCenter : public ViewCommandFixture {
protected:
    void SetUp() override {
        ViewCommandFixture::SetUp();
        rectangle_ = AddRectangle({10, 10}, {30, 50});
        Events().clear();
    }

    com::ComPtr<MoveDataToTableCenterCmd> Make(bool moveTable = false) {
        auto command = com::MakeObject<MoveDataToTableCenterCmd>();
        command->OnCreate(app_.Get());
        command->put_IsMoveTable(moveTable ? VARIANT_TRUE : VARIANT_FALSE);
        return command;
    }

    double CentreX() {
        const Box b = BoxOf(rectangle_);
        return (b.xMin + b.xMax) / 2;
    }

    LONG rectangle_ = -1;
};

// The rectangle's centre goes from (20, 30) to (300, 200), a shift of (280, 170), so xMin becomes
// 10 + 280 = 290.
TEST_F(MoveDataToTableCenter, MovesTheSelectionOntoTheTableCentreAsOneUndoableMove) {
    Select({rectangle_});
    ASSERT_EQ(Make()->OnClick(), S_OK);
    EXPECT_EQ(BoxOf(rectangle_), (Box{290, 310, 180, 220}));
    EXPECT_EQ(Events(), (std::vector<MapEvent>{{ChangeType_MoveGeo, {rectangle_}, true}}));
    EXPECT_EQ(Visible(), (Box{-30, 630, -20, 420}));
    undo_->Undo();
    EXPECT_EQ(BoxOf(rectangle_), (Box{10, 30, 10, 50}));
}

TEST_F(MoveDataToTableCenter, HalvesTheWidthInWholeUnitsOnlyWithASelection) {
    // An odd width shows the difference: half of 601 is 300 in whole units with a selection and
    // 300.5 without one.
    background_->put_BackWidth(601);
    Select({rectangle_});
    Make()->OnClick();
    EXPECT_DOUBLE_EQ(CentreX(), 300);
    undo_->Undo();
    Select({});
    Make()->OnClick();
    EXPECT_DOUBLE_EQ(CentreX(), 300.5);
}

TEST_F(MoveDataToTableCenter, WithoutASelectionMovesFeatureDataOnlyAndAnnouncesIt) {
    const LONG marker = Add(Line({5, 5}, {6, 6}), system_layer_.Get());
    Events().clear();
    Make()->OnClick();
    EXPECT_EQ(BoxOf(rectangle_), (Box{290, 310, 180, 220}));
    EXPECT_EQ(BoxOf(marker), (Box{5, 6, 5, 6}));
    EXPECT_EQ(Events(), (std::vector<MapEvent>{{ChangeType_MoveGeo, {rectangle_}, true}}));
}

TEST_F(MoveDataToTableCenter, CanMoveTheTableInsteadWithoutRecordOrEvent) {
    Select({rectangle_});
    Make(true)->OnClick();
    // The table takes the opposite shift: (20, 30) minus (300, 200) is (-280, -170), while the
    // rectangle stays put.
    EXPECT_EQ(TableOrigin(), (XY{-280, -170}));
    EXPECT_EQ(BoxOf(rectangle_), (Box{10, 30, 10, 50}));
    EXPECT_TRUE(Events().empty());
    // The last record is still the rectangle's creation.
    undo_->Undo();
    EXPECT_FALSE(InDrawing(rectangle_));
}

TEST_F(MoveDataToTableCenter, BringsTheDataToTheOriginOfACentredTable) {
    background_->put_IsCenterCoordinate(VARIANT_TRUE);
    Make()->OnClick();
    EXPECT_EQ(BoxOf(rectangle_), (Box{-10, 10, -20, 20}));
}

TEST_F(MoveDataToTableCenter, IsDisabledWithoutFeatureDataOrWithLockedFeatureData) {
    EXPECT_TRUE(Enabled(Make().Get()));
    const LONG locked = AddRectangle({100, 100}, {120, 120}, locked_.Get());
    EXPECT_FALSE(Enabled(Make().Get()));
    // A click all the same moves nothing on a locked layer.
    Select({locked});
    Make()->OnClick();
    EXPECT_EQ(BoxOf(locked), (Box{100, 120, 100, 120}));

    // Two undos take back the locked rectangle and then the one from SetUp, which works out only
    // because the refused click left no record.
    undo_->Undo();
    undo_->Undo();
    EXPECT_FALSE(Enabled(Make().Get()));
}

}  // namespace
