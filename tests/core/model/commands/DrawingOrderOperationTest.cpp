// Creations and deletions undone and redone: the drawing order, which is also the machining order,
// the selection and the events.
#include "core/interfaces/ExtentInterfaces.h"
#include "tests/core/model/commands/OperationTestSupport.h"

namespace {

using namespace operation_test;

// Tests here make a change on the drawing by hand, describe it to an operation object, pass that
// to Record, and then step back and forth with Undo and Redo. What the drawing holds is compared
// through snapshots, while the selection and the events heard are checked on their own.
class DrawingOrderOperations : public OperationFixture {};

TEST_F(DrawingOrderOperations, UndoingACreationTakesTheEntitiesOutAndRedoAppendsThem) {
    const std::vector<LONG> old = AddShapes(3);
    const Snapshot before = TakeSnapshot();
    const LONG first = AddShape(100, 0);
    const LONG second = AddShape(120, 0);
    // One old and one created entity are selected, so Undo has to drop the created one from the
    // selection and leave the old one in it.
    selection_->Add(old[1]);
    selection_->Add(first);
    auto create = MakeOperation<ICreateObjectOperation>(CLSID_CreateObjectOperation);
    create->SetRefObjects(IdList({first, second}).Get());
    // The snapshot does not cover the selection: it is taken with two entities selected and must
    // still match after Redo, when one is. That is why Selected() is checked separately.
    const Snapshot after = TakeSnapshot();
    Record(create.Get());

    Undo();
    EXPECT_EQ(DrawingOrder(), before.order);
    EXPECT_EQ(Selected(), std::vector<LONG>{old[1]});
    EXPECT_TRUE(Entity(first) && Entity(second)) << "the shape table keeps created entities for redo";
    // Both IDs arrive in a single event, in the order they had in the list. Take also empties the
    // listener, so the check after Redo sees just the event of Redo.
    EXPECT_EQ(listener_->Take(), (std::vector<HeardEvent>{{ChangeType_DeleteGeo, {first, second}}}));

    Redo();
    EXPECT_EQ(TakeSnapshot(), after);
    EXPECT_EQ(Selected(), std::vector<LONG>{old[1]}) << "redone entities are not selected";
    EXPECT_EQ(listener_->Take(), (std::vector<HeardEvent>{{ChangeType_NewGeo, {first, second}}}));
}

// Both operations are recorded before the first Undo, so the two undos and two redos run through
// each of them in both directions.
TEST_F(DrawingOrderOperations, AnEmptyListChangesNothingAndFiresNothing) {
    AddShapes(2);
    const Snapshot before = TakeSnapshot();
    auto create = MakeOperation<ICreateObjectOperation>(CLSID_CreateObjectOperation);
    create->SetRefObjects(IdList({}).Get());
    auto remove = MakeOperation<IDeleteObjectOperation>(CLSID_DeleteObjectOperation);
    remove->SetRefObjects(IdList({}).Get());
    Record(create.Get());
    Record(remove.Get());
    Undo();
    Undo();
    Redo();
    Redo();
    EXPECT_EQ(TakeSnapshot(), before);
    // Silence is expected here, not an event with an empty list.
    EXPECT_EQ(listener_->Take(), std::vector<HeardEvent>{});
}

// Which of the six entities the caller deletes (by index in the drawing), in which order it
// takes them out of the drawing order, and whether it hands the list over before taking them out.
struct DeletionCase {
    // Becomes the last part of the test's name, so it has to be unique among the cases and made of
    // letters, digits or underscores.
    const char* name;
    // The order counts: after Undo, the selection and the event must list the entities in this
    // order, whatever their places in the drawing.
    std::vector<int> listed;
    // Holds the same indexes as the list, possibly in another order. An index left out here would
    // leave a listed entity in the drawing.
    std::vector<int> removalOrder;
    // When true, the operation gets its list while the entities still stand in the order; when
    // false, they are already gone from it. Undo must find their places in both cases.
    bool recordFirst;
    // GoogleTest finds this by argument lookup and prints the case by its name instead of dumping
    // the bytes of the struct.
    friend void PrintTo(const DeletionCase& deletion, std::ostream* out) { *out << deletion.name; }
};

// Runs the deletion test once for each DeletionCase, on a fresh fixture each time.
class DeletionOrder : public OperationFixture, public testing::WithParamInterface<DeletionCase> {};

// The drawing order is the order in which the machine cuts: an undone deletion must put each
// entity back where it stood, not at the end.
TEST_P(DeletionOrder, UndoPutsEachEntityBackInItsPlaceAndSelectsThem) {
    const DeletionCase& deletion = GetParam();
    const std::vector<LONG> all = AddShapes(6);
    // Changes the order after the entities were added, so that a place in the drawing no longer
    // follows from the order of creation. The indexes of a case therefore go into before.order,
    // not into all.
    system_->RemoveTo(all[5], 1);
    const Snapshot before = TakeSnapshot();
    std::vector<LONG> listed;
    // The indexes become IDs before anything is removed. For {3, 2, 0} the list holds the entities
    // at places 3, 2 and 0, in that order.
    for (int index : deletion.listed) listed.push_back(before.order[static_cast<size_t>(index)]);
    const auto ids = IdList(listed);
    auto remove = MakeOperation<IDeleteObjectOperation>(CLSID_DeleteObjectOperation);
    if (deletion.recordFirst) remove->SetRefObjects(ids.Get());
    // Looks the ID up in the old snapshot, so an index keeps its meaning while the live order gets
    // shorter.
    for (int index : deletion.removalOrder) system_->Remove(before.order[static_cast<size_t>(index)]);
    if (!deletion.recordFirst) remove->SetRefObjects(ids.Get());
    // Undo must replace the selection, not add to it: if this entity is not on the list, it has to
    // be unselected after Undo.
    selection_->Add(all[0]);
    const Snapshot after = TakeSnapshot();
    Record(remove.Get());

    // The second cycle shows that Redo leaves the operation able to find the old places again, not
    // just the first Undo.
    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE(cycle);
        Undo();
        EXPECT_EQ(TakeSnapshot(), before);
        EXPECT_EQ(Selected(), listed);
        EXPECT_EQ(listener_->Take(), (std::vector<HeardEvent>{{ChangeType_NewGeo, listed}}));
        Redo();
        EXPECT_EQ(TakeSnapshot(), after);
        // Undo had selected just the listed entities, and Redo takes those out again, so nothing
        // stays selected.
        EXPECT_EQ(Selected(), std::vector<LONG>{});
        EXPECT_EQ(listener_->Take(), (std::vector<HeardEvent>{{ChangeType_DeleteGeo, listed}}));
    }
}

// The cases with {1, 4} differ in where an entity stands when it goes. If place 1 is emptied
// first, the entity from place 4 leaves from place 3; the other way round it leaves from place 4.
// Undo must reach the same order from both. The last case empties the drawing, so no remaining
// neighbour can serve as a guide to the old places.
INSTANTIATE_TEST_SUITE_P(Deletions, DeletionOrder,
                         testing::Values(DeletionCase{"OneInTheMiddle", {3}, {3}, false},
                                         DeletionCase{"TwoRemovedInListOrder", {1, 4}, {1, 4}, false},
                                         DeletionCase{"TwoRemovedAgainstListOrder", {1, 4}, {4, 1}, false},
                                         DeletionCase{"NeighboursListedBackwards", {3, 2, 0}, {0, 2, 3}, false},
                                         DeletionCase{"ListHandedOverBeforeRemoval", {5, 0, 2}, {5, 0, 2}, true},
                                         DeletionCase{"Everything", {0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}, false}),
                         [](const testing::TestParamInfo<DeletionCase>& info) { return std::string(info.param.name); });

// Later recorded changes are undone first; each deletion then finds the drawing order it left.
TEST_F(DrawingOrderOperations, SuccessiveDeletionsAreUndoneIntoTheOriginalOrder) {
    const std::vector<LONG> all = AddShapes(5);
    const Snapshot before = TakeSnapshot();
    // The first pass takes out entities 1 and 3 and leaves 0, 2, 4; the second takes out 2 and
    // leaves 0, 4. Each pass records its own operation before the next removal, so each one
    // belongs to a different state of the order.
    for (const std::vector<LONG>& removed : {std::vector<LONG>{all[1], all[3]}, std::vector<LONG>{all[2]}}) {
        for (LONG id : removed) system_->Remove(id);
        auto remove = MakeOperation<IDeleteObjectOperation>(CLSID_DeleteObjectOperation);
        remove->SetRefObjects(IdList(removed).Get());
        Record(remove.Get());
    }
    // Brings back entity 2 alone, between 0 and 4. Entities 1 and 3 belong to the earlier
    // operation and stay out until the next Undo.
    Undo();
    EXPECT_EQ(DrawingOrder(), (std::vector<LONG>{all[0], all[2], all[4]}));
    Undo();
    EXPECT_EQ(TakeSnapshot(), before);
    // Redo runs in the order of recording: entities 1 and 3 go first, then 2.
    Redo();
    Redo();
    EXPECT_EQ(DrawingOrder(), (std::vector<LONG>{all[0], all[4]}));
}

// An entity that is in the drawing order again by other means is not listed twice.
TEST_F(DrawingOrderOperations, UndoNeverListsAnEntityTwice) {
    const std::vector<LONG> all = AddShapes(3);
    system_->Remove(all[0]);
    auto remove = MakeOperation<IDeleteObjectOperation>(CLSID_DeleteObjectOperation);
    // The list names entity 1 as well, although it was never taken out, so Undo meets one entity
    // that came back and one that never left.
    remove->SetRefObjects(IdList({all[0], all[1]}).Get());
    Record(remove.Get());
    system_->Add(all[0], 0, nullptr);
    Undo();
    // Entity 0 stays at the end, where Add put it. Undo does not move an entity that is already in
    // the order back to its old place.
    EXPECT_EQ(DrawingOrder(), (std::vector<LONG>{all[1], all[2], all[0]}));
    // Both listed entities are selected all the same, even though Undo had nothing to insert.
    EXPECT_EQ(Selected(), (std::vector<LONG>{all[0], all[1]}));
}

}  // namespace

namespace {

using namespace operation_test;

// Tests of the operation that stores an order before and an order after. The operation gets both
// lists from the caller, and Arrange makes the actual change on the drawing.
class ChangeOfOrder : public OperationFixture {
protected:
    // The drawing of `count` entities put in the order given by indexes into the old order.
    void Arrange(const std::vector<LONG>& ids) { ASSERT_EQ(system_.As<IUxDrawingOrderArrange>()->Arrange(ids), S_OK); }
    // Entry i of the result is ids[indexes[i]], so {3, 2, 1, 0} reverses four IDs. The indexes
    // must lie within ids, as the access is unchecked.
    static std::vector<LONG> Pick(const std::vector<LONG>& ids, const std::vector<int>& indexes) {
        std::vector<LONG> picked;
        for (int index : indexes) picked.push_back(ids[static_cast<size_t>(index)]);
        return picked;
    }
};

TEST_F(ChangeOfOrder, UndoAndRedoPutTheOrderBackFromTheFewestMoves) {
    const struct {
        std::vector<int> after;  // indexes into the order before
        // The entities outside the longest run that keeps its relative order. In {0, 4, 2, 3, 1,
        // 5} the run 0, 2, 3, 5 can stay, so 4 and 1 move: 2. In the full reversal just one entity
        // can stay, which makes 5.
        LONG moved;
    } cases[] = {
        {{0, 1, 2, 3, 4, 5}, 0}, {{5, 0, 1, 2, 3, 4}, 1}, {{1, 2, 3, 4, 5, 0}, 1},
        {{0, 4, 2, 3, 1, 5}, 2}, {{5, 4, 3, 2, 1, 0}, 5}, {{2, 0, 4, 1, 5, 3}, 3},
    };
    const std::vector<LONG> ids = AddShapes(6);
    for (const auto& c : cases) {
        const std::vector<LONG> after = Pick(ids, c.after);
        auto change = MakeOperation<IChangeOrderOperation>(CLSID_ChangeOrderOperation);
        ASSERT_EQ(change->SetOrders(IdList(ids).Get(), IdList(after).Get()), S_OK);
        // Starts at a value no case expects, so a call that leaves it untouched fails even where 0
        // moves are right.
        LONG moved = -1;
        change->GetMovedCount(&moved);
        EXPECT_EQ(moved, c.moved) << testing::PrintToString(c.after);
        Arrange(after);
        Record(change.Get());
        Undo();
        EXPECT_EQ(DrawingOrder(), ids);
        Redo();
        EXPECT_EQ(DrawingOrder(), after);
        // Puts the order back to ids, from which the next case starts.
        Undo();
    }
}

TEST_F(ChangeOfOrder, AnIdGoneFromTheOrderIsPassedOver) {
    const std::vector<LONG> ids = AddShapes(4);
    const std::vector<LONG> after = Pick(ids, {3, 2, 1, 0});
    auto change = MakeOperation<IChangeOrderOperation>(CLSID_ChangeOrderOperation);
    ASSERT_EQ(change->SetOrders(IdList(ids).Get(), IdList(after).Get()), S_OK);
    Arrange(after);
    Record(change.Get());
    // The order is 3, 2, 1, 0 at this point and becomes 3, 2, 0. Undo has to sort the remaining
    // three back to 0, 2, 3 without bringing entity 1 back.
    system_->Remove(ids[1]);
    Undo();
    EXPECT_EQ(DrawingOrder(), Pick(ids, {0, 2, 3}));
}

TEST_F(ChangeOfOrder, OrdersThatAreNotOfTheSameIdsAreRefused) {
    const std::vector<LONG> ids = AddShapes(3);
    // One list is too short, one has the right length but names an ID twice in place of another,
    // and one holds an ID that is not in the drawing. Comparing lengths alone would catch just the
    // first.
    const std::vector<std::vector<LONG>> bad = {{ids[0], ids[1]}, {ids[0], ids[1], ids[1]}, {ids[0], ids[1], 999}};
    auto change = MakeOperation<IChangeOrderOperation>(CLSID_ChangeOrderOperation);
    for (const auto& order : bad) EXPECT_EQ(change->SetOrders(IdList(ids).Get(), IdList(order).Get()), E_INVALIDARG);
    EXPECT_EQ(change->SetOrders(nullptr, IdList(ids).Get()), E_INVALIDARG);
    // The drawing itself also refuses a foreign ID, and the next check shows that the refused call
    // moved nothing.
    EXPECT_EQ(system_.As<IUxDrawingOrderArrange>()->Arrange(bad[2]), E_INVALIDARG);
    EXPECT_EQ(DrawingOrder(), ids);
}

}  // namespace
