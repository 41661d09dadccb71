// The undo-recording transforms of the command helpers on an application of the core: what each does
// to the entities, what it records and announces, and what it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "commands/base/CommandHelpers.h"
#include "tests/commands/base/DrawingFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

// Compares bounds with a small tolerance, since rotating by 90 degrees goes through sines and
// cosines that are not exact in floating point.
void ExpectNearBox(const Box& actual, const Box& expected, const std::string& what) {
    EXPECT_NEAR(actual.xMin, expected.xMin, 1e-9) << what;
    EXPECT_NEAR(actual.xMax, expected.xMax, 1e-9) << what;
    EXPECT_NEAR(actual.yMin, expected.yMin, 1e-9) << what;
    EXPECT_NEAR(actual.yMax, expected.yMax, 1e-9) << what;
}

class Transforms : public DrawingFixture {
protected:
    void SetUp() override {
        // Must run before the rectangles are added, as they go into the drawing it prepares.
        DrawingFixture::SetUp();
        // RectangleCurve takes two corners as x, y, x, y, while a Box lists xMin, xMax, yMin,
        // yMax. The second rectangle is therefore the box {40, 60, 30, 35}.
        first_ = Add(RectangleCurve(10, 10, 20, 20));
        second_ = Add(RectangleCurve(40, 30, 60, 35));
        third_ = Add(RectangleCurve(100, 50, 110, 90));
    }

    std::vector<Box> Boxes() { return {BoxOf(first_), BoxOf(second_), BoxOf(third_)}; }

    LONG first_ = -1, second_ = -1, third_ = -1;
};

// Each transform on the first two rectangles: its result, the boxes it leaves, and its event.
struct TransformCase {
    const char* name;
    // Gets both the application and the ids, because moving takes a list while the other
    // transforms work on the selection. Those ignore the second argument.
    std::function<LONG(IZvApplication*, const std::vector<LONG>& ids)> run;
    Box first, second;
    MapChangeType event;
    // Aligning moves, and announces, only the objects that are not the reference.
    bool onlyFirstMoves = false;
};

// Scaling by 2 and 4 about the origin takes x 10 to 20 into 20 to 40 and y 10 to 20 into 40 to 80.
// Rotating by 90 degrees turns (x, y) into (-y, x). When aligning, the second rectangle is the
// reference: its centre (50, 32.5) puts the first at 45 to 55 and 27.5 to 37.5.
const TransformCase kTransforms[] = {
    {"ScaleAboutTheBase",
     [](IZvApplication* app, auto&) { return ScaleObjectsWithUndo(app, 0, 0, 2, 4); },
     {20, 40, 40, 80},
     {80, 120, 120, 140},
     ChangeType_ModifyGeo},
    {"RotateAboutTheCentreInDegrees",
     [](IZvApplication* app, auto&) { return RotateObjectsWithUndo(app, 0, 0, 90); },
     {-20, -10, 10, 20},
     {-35, -30, 40, 60},
     ChangeType_ModifyGeo},
    {"MoveTheListedObjects",
     [](IZvApplication* app, auto& ids) { return MoveObjectsWithUndo(app, ids, 5, -2, TRUE, 1); },
     {15, 25, 8, 18},
     {45, 65, 28, 33},
     ChangeType_MoveGeo},
    {"AlignRightToTheLastSelected",
     [](IZvApplication* app, auto&) { return AlignSelection(app, kAlignRight); },
     {50, 60, 10, 20},
     {40, 60, 30, 35},
     ChangeType_MoveGeo,
     true},
    {"AlignCentresToTheLastSelected",
     [](IZvApplication* app, auto&) { return AlignSelection(app, kAlignCentres); },
     {45, 55, 27.5, 37.5},
     {40, 60, 30, 35},
     ChangeType_MoveGeo,
     true},
};

class EachTransform : public Transforms, public testing::WithParamInterface<TransformCase> {};

TEST_P(EachTransform, ChangesTheObjectsRecordsOneStepAndAnnouncesIt) {
    const TransformCase& c = GetParam();
    // The same two objects are selected and passed as ids, so a case works on them whichever way
    // its transform finds them. The last one selected serves as the reference for aligning.
    Select({first_, second_});
    const Box before[] = {BoxOf(first_), BoxOf(second_)};
    const Box untouched = BoxOf(third_);
    ASSERT_EQ(c.run(app_.Get(), {first_, second_}), 1);
    ExpectNearBox(BoxOf(first_), c.first, "first");
    ExpectNearBox(BoxOf(second_), c.second, "second");
    EXPECT_EQ(BoxOf(third_), untouched);
    const std::vector<LONG> announced =
        c.onlyFirstMoves ? std::vector<LONG>{first_} : std::vector<LONG>{first_, second_};
    // The whole list is compared, so a transform that announced each object separately would fail.
    EXPECT_EQ(Events(), (std::vector<MapEvent>{{c.event, announced, true}}));

    ASSERT_TRUE(CanUndo());
    undo_->Undo();
    ExpectNearBox(BoxOf(first_), before[0], "first after undo");
    ExpectNearBox(BoxOf(second_), before[1], "second after undo");
    // A single Undo restored both rectangles and emptied the stack, so their changes were recorded
    // together.
    EXPECT_FALSE(CanUndo()) << "one step";
}

INSTANTIATE_TEST_SUITE_P(CommandHelpers, EachTransform, testing::ValuesIn(kTransforms),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Transforms, AlignLeftOfThreeMovesTheFirstTwoAndOneUndoRestoresEveryBoundExactly) {
    Select({first_, second_, third_});
    const std::vector<Box> before = Boxes();
    // The third rectangle was selected last and is the reference. Its left bound, 100, moves the
    // first by 90 and the second by 60.
    ASSERT_EQ(AlignSelection(app_.Get(), kAlignLeft), 1);
    EXPECT_EQ(BoxOf(first_).xMin, 100);
    EXPECT_EQ(BoxOf(second_).xMin, 100);
    EXPECT_EQ(BoxOf(third_), before[2]);
    EXPECT_EQ(Events(), (std::vector<MapEvent>{{ChangeType_MoveGeo, {first_, second_}, true}}));
    undo_->Undo();
    // Compared exactly and not within a tolerance: undo must leave no rounding error in the
    // bounds.
    EXPECT_EQ(Boxes(), before);
    EXPECT_FALSE(CanUndo());
}

// Each way of aligning, as the offsets of the first rectangle against the third.
TEST_F(Transforms, AlignTypesLineUpTheBoundsTheirWay) {
    // The third rectangle spans 100 to 110 and 50 to 90. Vertical centres line up in y only: its
    // middle is 70, so the first one, 10 high, lands at 65 to 75. Horizontal centres do the same
    // in x.
    const struct {
        LONG type;
        Box expected;
    } cases[] = {
        {kAlignLeft, {100, 110, 10, 20}},
        {kAlignRight, {100, 110, 10, 20}},
        {kAlignTop, {10, 20, 80, 90}},
        {kAlignBottom, {10, 20, 50, 60}},
        {kAlignVerticalCentres, {10, 20, 65, 75}},
        {kAlignHorizontalCentres, {100, 110, 10, 20}},
        {kAlignCentres, {100, 110, 65, 75}},
    };
    for (const auto& c : cases) {
        Select({first_, third_});
        const Box before = BoxOf(first_);
        ASSERT_EQ(AlignSelection(app_.Get(), c.type), 1) << c.type;
        EXPECT_EQ(BoxOf(first_), c.expected) << c.type;
        // Puts the first rectangle back, so that the next type starts from the same place.
        undo_->Undo();
        EXPECT_EQ(BoxOf(first_), before) << c.type;
    }
}

TEST_F(Transforms, CreateAddsAtTheEndOfTheDrawingOrderAndUndoTakesItOut) {
    Select({first_});
    auto entity = Make<IUxDbEntity>(CLSID_UxDbGraphics);
    entity->put_Geometry(RectangleCurve(0, 0, 1, 1).Get());
    const LONG id = CreateObjectWithUndo(app_.Get(), entity.Get());
    LONG count = 0, last = -1;
    system_->get_Count(&count);
    // The last position in the drawing order is count - 1, and the new object has to be there.
    system_->GetID(count - 1, &last);
    EXPECT_EQ(last, id);
    // Creating an object does not select it; the earlier selection stays.
    EXPECT_EQ(Selected(), std::vector<LONG>{first_});
    EXPECT_EQ(Events(), (std::vector<MapEvent>{{ChangeType_NewGeo, {id}, true}}));
    undo_->Undo();
    system_->get_Count(&count);
    EXPECT_EQ(count, 3);
}

TEST_F(Transforms, DeleteTakesTheObjectOutOfTheDrawingOrderOnlyAndUndoBringsItBack) {
    ASSERT_EQ(DeleteObjectWithUndo(app_.Get(), Entity(second_).Get()), 1);
    LONG count = 0;
    system_->get_Count(&count);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(Entity(second_)) << "the shape table keeps it for undo";
    EXPECT_EQ(Events(), (std::vector<MapEvent>{{ChangeType_DeleteGeo, {second_}, true}}));
    undo_->Undo();
    system_->get_Count(&count);
    EXPECT_EQ(count, 3);
    // A missing application or entity is answered with 0 here, whereas scaling raises an error
    // when the application is null.
    EXPECT_EQ(DeleteObjectWithUndo(nullptr, Entity(second_).Get()), 0);
    EXPECT_EQ(DeleteObjectWithUndo(app_.Get(), nullptr), 0);
}

TEST_F(Transforms, MoveWithoutRecordOrEventMovesOnly) {
    // The same call with TRUE and 1 records a step and raises an event in the table above. With
    // both switched off, only the geometry changes.
    ASSERT_EQ(MoveObjectsWithUndo(app_.Get(), {first_}, 1, 1, FALSE, 0), 1);
    EXPECT_EQ(BoxOf(first_), (Box{11, 21, 11, 21}));
    EXPECT_FALSE(CanUndo());
    EXPECT_TRUE(Events().empty());
}

TEST_F(Transforms, EmptySelectionScalesNothingButRecordsAnEmptyRotation) {
    Select({});
    EXPECT_EQ(ScaleObjectsWithUndo(app_.Get(), 0, 0, 2, 2), 0);
    EXPECT_FALSE(CanUndo());
    // Unlike scaling, rotating an empty selection succeeds and leaves a step on the undo stack,
    // though there is nothing to announce. Callers cannot take a result of 1 as proof that
    // something turned.
    EXPECT_EQ(RotateObjectsWithUndo(app_.Get(), 0, 0, 30), 1);
    EXPECT_TRUE(CanUndo());
    EXPECT_TRUE(Events().empty());
}

TEST_F(Transforms, AlignNeedsTwoSelectedObjects) {
    Select({first_});
    // The only selected object would be the reference, which leaves nothing to move.
    EXPECT_EQ(AlignSelection(app_.Get(), kAlignLeft), 0);
    EXPECT_FALSE(CanUndo());
}

// Requests that must leave the drawing, the undo stack and the listeners as they were.
struct RefusedCase {
    const char* name;
    std::vector<int> selected;  // indices into (first, second, locked)
    std::function<LONG(IZvApplication*, const std::vector<LONG>& ids)> run;
};

// NaN compares false with every number, so a check that only asks whether a factor is too small
// would let it through.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

// A locked object is placed first in some cases and last in others, so a check of one position
// would not do. In the align case it comes first and would have to move. The unknown id stands
// between two valid ones, so stopping halfway would leave the first already moved.
const RefusedCase kRefused[] = {
    {"ScaleWithALockedObject",
     {0, 2},
     [](IZvApplication* app, auto&) { return ScaleObjectsWithUndo(app, 0, 0, 2, 2); }},
    {"RotateWithALockedObject",
     {2, 0},
     [](IZvApplication* app, auto&) { return RotateObjectsWithUndo(app, 0, 0, 45); }},
    {"MoveWithALockedObject",
     {0, 2},
     [](IZvApplication* app, auto& ids) { return MoveObjectsWithUndo(app, ids, 3, 3, TRUE, 1); }},
    {"AlignALockedObject", {2, 0, 1}, [](IZvApplication* app, auto&) { return AlignSelection(app, kAlignLeft); }},
    {"DeleteALockedObject",
     {2},
     [](IZvApplication* app, auto& ids) {
         com::ComPtr<IUxDbEntity> entity;
         // Deleting takes an entity instead of an id, so the locked object is looked up first.
         ShapeTableOf(app)->FindObject(ids[0], entity.Put());
         return DeleteObjectWithUndo(app, entity.Get());
     }},
    {"ScaleByZero", {0, 1}, [](IZvApplication* app, auto&) { return ScaleObjectsWithUndo(app, 0, 0, 0, 2); }},
    {"ScaleToZeroHeight", {0}, [](IZvApplication* app, auto&) { return ScaleObjectsWithUndo(app, 0, 0, 1, 1e-9); }},
    {"ScaleByNaN", {0}, [](IZvApplication* app, auto&) { return ScaleObjectsWithUndo(app, 0, 0, kNaN, 1); }},
    {"ScaleByInfinity", {0}, [](IZvApplication* app, auto&) { return ScaleObjectsWithUndo(app, 0, 0, 1, kInfinity); }},
    {"MoveWithAnIdThatHasGone",
     {0, 1},
     [](IZvApplication* app, auto& ids) {
         return MoveObjectsWithUndo(app, {ids[0], 4242, ids[1]}, 3, 3, TRUE, 1);
     }},
    {"AlignByAnUnknownType", {0, 1}, [](IZvApplication* app, auto&) { return AlignSelection(app, 7); }},
};

class RefusedTransform : public Transforms, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedTransform, ChangesAndRecordsNothing) {
    const LONG onLockedLayer = Add(RectangleCurve(70, 70, 80, 80), locked_.Get());
    const LONG objects[] = {first_, second_, onLockedLayer};
    std::vector<LONG> ids;
    for (int index : GetParam().selected) ids.push_back(objects[index]);
    Select(ids);
    // Covers the objects that could have changed as well as the locked one, so a transform that is
    // refused after doing part of its work fails here.
    const std::vector<Box> before = {BoxOf(first_), BoxOf(second_), BoxOf(onLockedLayer)};
    // The boxes would not show a deletion, as the shape table keeps a deleted entity. The number
    // of drawn objects does.
    LONG drawn = 0;
    system_->get_Count(&drawn);

    EXPECT_EQ(GetParam().run(app_.Get(), ids), 0);
    EXPECT_EQ((std::vector<Box>{BoxOf(first_), BoxOf(second_), BoxOf(onLockedLayer)}), before);
    LONG drawnAfter = 0;
    system_->get_Count(&drawnAfter);
    EXPECT_EQ(drawnAfter, drawn);
    EXPECT_FALSE(CanUndo());
    EXPECT_TRUE(Events().empty());
}

INSTANTIATE_TEST_SUITE_P(CommandHelpers, RefusedTransform, testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Transforms, LockedLayerCheckLooksOnlyAtObjectsTheDrawingHolds) {
    const LONG onLockedLayer = Add(RectangleCurve(70, 70, 80, 80), locked_.Get());
    // The id 4242 belongs to no object and is passed over, and an empty list holds nothing locked.
    EXPECT_FALSE(HasObjectOnLockedLayer(app_.Get(), {first_, second_, 4242}));
    EXPECT_TRUE(HasObjectOnLockedLayer(app_.Get(), {first_, onLockedLayer}));
    EXPECT_FALSE(HasObjectOnLockedLayer(app_.Get(), {}));
}

TEST_F(Transforms, AlignsToALockedReferenceWhichNeverMoves) {
    const LONG onLockedLayer = Add(RectangleCurve(70, 70, 80, 80), locked_.Get());
    Select({first_, onLockedLayer});
    // A locked layer blocks only objects that would move. Here the locked rectangle is selected
    // last and serves as the reference, so its lower bound of 70 brings the first one to 70 to 80.
    ASSERT_EQ(AlignSelection(app_.Get(), kAlignBottom), 1);
    EXPECT_EQ(BoxOf(first_), (Box{10, 20, 70, 80}));
    EXPECT_EQ(BoxOf(onLockedLayer), (Box{70, 80, 70, 80}));
}

TEST_F(Transforms, ANullApplicationRaisesTheWrapperError) {
    try {
        ScaleObjectsWithUndo(nullptr, 0, 0, 2, 2);
        // Reached only if the call returns. Without it the test would pass when no error is
        // raised.
        ADD_FAILURE() << "no error raised";
    } catch (const com::ComError& error) {
        EXPECT_EQ(error.Result(), E_POINTER);
    }
}

}  // namespace
