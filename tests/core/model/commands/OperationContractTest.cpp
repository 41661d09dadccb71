// The contract every operation class keeps, and the batch: names, done flags, when a record is
// complete, recording on the application's undo stack, and the order in which a batch undoes and
// redoes its children.
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "tests/core/model/commands/OperationTestSupport.h"

namespace {

using namespace operation_test;

// Ties a class ID to the interface that only concerns that operation and to the name it must
// answer. The IDs are kept as pointers to the global constants, so a row copies nothing.
struct OperationClass {
    const CLSID* clsid;
    const IID* own;
    const char* name;
};

// The names are compared letter for letter, so the capital in "Create" and the small letter in
// "delete" both count. An operation class without a row here is not checked by the test below.
const OperationClass kOperationClasses[] = {
    {&CLSID_CreateObjectOperation, &IID_ICreateObjectOperation, "Create"},
    {&CLSID_DeleteObjectOperation, &IID_IDeleteObjectOperation, "delete"},
    {&CLSID_MoveObjectGroupOperation, &IID_IMoveObjectGroupOperation, "move"},
    {&CLSID_RotationObjectOperation, &IID_IRotationObjectOperation, "rotate"},
    {&CLSID_ScaleObjectGroupOperation, &IID_IScaleObjectGroupOperation, "scale"},
    {&CLSID_MirrorOperation, &IID_IMirrorOperation, "mirror"},
    {&CLSID_ModifyUxDbGraphicsOperation, &IID_IModifyUxDbGraphicsOperation, "ModifyGraphics"},
    {&CLSID_ModifyElementOperation, &IID_IModifyElementOperation, "ModifyElement"},
    {&CLSID_ModifyImageOperation, &IID_IModifyImageOperation, "ModifyImage"},
    {&CLSID_BatchOperation, &IID_IBatchOperation, "batch"},
};

// Creates each class through the common IOperation interface and then asks it for its own one, so
// both must be reachable from the same object. The operations have neither a record nor an
// application at this point: the name and the null checks must not depend on them.
TEST(OperationClasses, AnswerTheirNamesAndRefuseNullOutPointers) {
    for (const OperationClass& type : kOperationClasses) {
        SCOPED_TRACE(type.name);
        auto operation = Make<IOperation>(*type.clsid);
        ASSERT_TRUE(operation);
        com::ComPtr<IUnknown> own;
        EXPECT_EQ(operation->QueryInterface(*type.own, own.PutVoid()), S_OK);
        com::Bstr name;
        ASSERT_EQ(operation->GetOperationName(name.Out()), S_OK);
        EXPECT_EQ(com::BstrToUtf8(name.Get()), type.name);
        EXPECT_EQ(operation->GetOperationName(nullptr), E_POINTER);
        EXPECT_EQ(operation->CanUndo(nullptr), E_POINTER);
        EXPECT_EQ(operation->CanRedo(nullptr), E_POINTER);
    }
}

// Each class with a complete record, and the same record missing one part.
struct RecordCase {
    const char* name;
    const CLSID* clsid;
    // Takes the operation as IUnknown so that one signature fits every class; each function asks
    // for the interface it needs. It runs on a newly made operation, before InitOperation for
    // complete records and after it for incomplete ones.
    std::function<void(IUnknown*)> fill;
};

// Offers one shape in the drawing, a list with its ID and a line to mirror on, from which the two
// case lists fill their operations. The functions in the lists capture the fixture and read these
// members when called, so a list must not be used after its test ends.
class OperationRecords : public OperationFixture {
protected:
    void SetUp() override {
        // Has to come first: AddShape needs the layer and the collections that the base fixtures
        // prepare.
        OperationFixture::SetUp();
        // The entity is kept as well as its ID because geometry and element edits refer to the
        // object itself, while the group operations refer to a list of IDs.
        id_ = AddShape(0, 0, &entity_);
        ids_ = IdList({id_});
        line_ = Make<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
        line_->set(0, -5, 0, 5);
    }
    static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

    // Each entry sets all that its class needs and leaves the drawing alone. Image edits and
    // batches have no entry; ImageOperationTest.cpp and the batch tests below undo and redo those.
    std::vector<RecordCase> CompleteRecords() {
        // Returns a function that scales about (1, 1). The factors are captured by value because
        // the returned function is called long after this helper has returned.
        auto scale = [this](double x, double y) {
            return [this, x, y](IUnknown* op) {
                auto own = com::ComPtr<IUnknown>(op).As<IScaleObjectGroupOperation>();
                own->SetRefObjects(ids_.Get());
                own->SetScaleInformation(1, 1, x, y);
            };
        };
        return {
            {"create", &CLSID_CreateObjectOperation,
             [this](IUnknown* op) {
                 com::ComPtr<IUnknown>(op).As<ICreateObjectOperation>()->SetRefObjects(ids_.Get());
             }},
            {"delete", &CLSID_DeleteObjectOperation,
             [this](IUnknown* op) {
                 com::ComPtr<IUnknown>(op).As<IDeleteObjectOperation>()->SetRefObjects(ids_.Get());
             }},
            {"move", &CLSID_MoveObjectGroupOperation,
             [this](IUnknown* op) {
                 auto own = com::ComPtr<IUnknown>(op).As<IMoveObjectGroupOperation>();
                 own->SetRefObjects(ids_.Get());
                 own->SetOffsetValue(1, 2);
             }},
            {"rotate", &CLSID_RotationObjectOperation,
             [this](IUnknown* op) {
                 auto own = com::ComPtr<IUnknown>(op).As<IRotationObjectOperation>();
                 own->SetRefObjects(ids_.Get());
                 own->SetRotateInfo(0, 0, 30);
             }},
            {"scale", &CLSID_ScaleObjectGroupOperation, scale(2, 3)},
            {"scale with negative factors", &CLSID_ScaleObjectGroupOperation, scale(-1, -1e-8)},
            {"mirror", &CLSID_MirrorOperation,
             [this](IUnknown* op) {
                 auto own = com::ComPtr<IUnknown>(op).As<IMirrorOperation>();
                 own->SetRefObjects(ids_.Get());
                 own->SetMirrorInfo(line_.Get());
             }},
            {"geometry edit", &CLSID_ModifyUxDbGraphicsOperation,
             [this](IUnknown* op) {
                 auto own = com::ComPtr<IUnknown>(op).As<IModifyUxDbGraphicsOperation>();
                 own->SetRefObject(entity_.As<IUxDbGraphics>().Get());
                 // The entity is never given the second square beforehand. That is enough here,
                 // since the test that uses this list checks results and flags, not the geometry.
                 own->ModifyGeometry(Square(0, 0).Get(), Square(1, 1).Get());
             }},
            {"element edit", &CLSID_ModifyElementOperation,
             [this](IUnknown* op) {
                 // The first argument is a shape that was never added to the drawing and only
                 // supplies a state; the second is the entity that the drawing holds.
                 com::ComPtr<IUnknown>(op).As<IModifyElementOperation>()->SetRefObject(MakeShape(5, 5).Get(),
                                                                                       entity_.Get());
             }},
        };
    }

    // Each entry leaves out a part, takes it back or gives a value that must not count. Some
    // setters refuse the bad value with E_INVALIDARG, others accept the call and the record merely
    // stays incomplete; the checks on the setters run when the entry is called.
    std::vector<RecordCase> IncompleteRecords() {
        // The limit concerns the size of a factor, not its sign: -1e-8 is still complete in the
        // list above, while 9e-9 and -9e-9 are too small. NaN and infinity need entries of their
        // own because a plain "smaller than the limit" comparison is false for both and would let
        // them through.
        auto scale = [this](double x, double y) {
            return [this, x, y](IUnknown* op) {
                auto own = com::ComPtr<IUnknown>(op).As<IScaleObjectGroupOperation>();
                own->SetRefObjects(ids_.Get());
                own->SetScaleInformation(1, 1, x, y);
            };
        };
        // Leaves the operation exactly as it was created, with an empty record.
        auto nothing = [](IUnknown*) {};
        return {
            {"create without IDs", &CLSID_CreateObjectOperation, nothing},
            {"delete without IDs", &CLSID_DeleteObjectOperation, nothing},
            {"move without IDs", &CLSID_MoveObjectGroupOperation,
             [](IUnknown* op) { com::ComPtr<IUnknown>(op).As<IMoveObjectGroupOperation>()->SetOffsetValue(1, 2); }},
            {"rotate without IDs", &CLSID_RotationObjectOperation, nothing},
            {"IDs taken back", &CLSID_MoveObjectGroupOperation,
             [this](IUnknown* op) {
                 auto own = com::ComPtr<IUnknown>(op).As<IMoveObjectGroupOperation>();
                 own->SetRefObjects(ids_.Get());
                 own->SetOffsetValue(1, 2);
                 // The record is complete until this call. A null list must therefore replace the
                 // earlier one; if it were ignored, the move would stay undoable and the test
                 // would fail.
                 own->SetRefObjects(nullptr);
             }},
            {"scale by 0", &CLSID_ScaleObjectGroupOperation, scale(0, 2)},
            {"scale by less than 1e-8", &CLSID_ScaleObjectGroupOperation, scale(2, 9e-9)},
            {"scale by less than -1e-8", &CLSID_ScaleObjectGroupOperation, scale(-9e-9, 2)},
            {"scale by NaN", &CLSID_ScaleObjectGroupOperation, scale(kNaN, 2)},
            {"scale by infinity", &CLSID_ScaleObjectGroupOperation, scale(2, std::numeric_limits<double>::infinity())},
            {"mirror without a line", &CLSID_MirrorOperation,
             [this](IUnknown* op) { com::ComPtr<IUnknown>(op).As<IMirrorOperation>()->SetRefObjects(ids_.Get()); }},
            {"mirror without IDs", &CLSID_MirrorOperation,
             [this](IUnknown* op) { com::ComPtr<IUnknown>(op).As<IMirrorOperation>()->SetMirrorInfo(line_.Get()); }},
            {"geometry edit without geometries", &CLSID_ModifyUxDbGraphicsOperation,
             [this](IUnknown* op) {
                 com::ComPtr<IUnknown>(op).As<IModifyUxDbGraphicsOperation>()->SetRefObject(
                     entity_.As<IUxDbGraphics>().Get());
             }},
            {"geometry edit without the entity", &CLSID_ModifyUxDbGraphicsOperation,
             [](IUnknown* op) {
                 com::ComPtr<IUnknown>(op).As<IModifyUxDbGraphicsOperation>()->ModifyGeometry(Square(0, 0).Get(),
                                                                                              Square(1, 1).Get());
             }},
            {"geometry edit with a null geometry", &CLSID_ModifyUxDbGraphicsOperation,
             [this](IUnknown* op) {
                 auto own = com::ComPtr<IUnknown>(op).As<IModifyUxDbGraphicsOperation>();
                 own->SetRefObject(entity_.As<IUxDbGraphics>().Get());
                 // The refused call must not leave half a record behind: the first square is
                 // valid, yet the operation still has to answer that it cannot undo.
                 EXPECT_EQ(own->ModifyGeometry(Square(0, 0).Get(), nullptr), E_INVALIDARG);
             }},
            {"element edit without states", &CLSID_ModifyElementOperation,
             [this](IUnknown* op) {
                 EXPECT_EQ(
                     com::ComPtr<IUnknown>(op).As<IModifyElementOperation>()->SetRefObject(nullptr, entity_.Get()),
                     E_INVALIDARG);
             }},
            {"image edit without copies", &CLSID_ModifyImageOperation, nothing},
        };
    }

    LONG id_ = -1;
    com::ComPtr<IUxDbEntity> entity_;
    // One list serves the operations of all entries, so no entry may change its contents.
    com::ComPtr<IArrayLong> ids_;
    com::ComPtr<IUxGeLineSeg2d> line_;
};

// Every class with a flag, the scale operation included, counts as done from InitOperation on:
// a scale recorded inside a batch without its own Do must leave the batch undoable.
TEST_F(OperationRecords, CompleteRecordsAreDoneFromInitOperation) {
    // The entries share one drawing and nothing is rolled back between them, so each starts from
    // what the Redo before it left. After the delete entry the later ones still name the same ID,
    // and their calls must return S_OK all the same.
    for (const RecordCase& record : CompleteRecords()) {
        SCOPED_TRACE(record.name);
        auto operation = Make<IOperation>(*record.clsid);
        record.fill(operation.Get());
        // Before InitOperation a complete record counts as a change not yet made: redo is possible
        // and undo is not. InitOperation turns this round without running anything, and from then
        // on Undo and Redo each flip it.
        EXPECT_FALSE(CanUndo(operation.Get()));
        EXPECT_TRUE(CanRedo(operation.Get()));
        ASSERT_EQ(operation->InitOperation(app_.Get()), S_OK);
        EXPECT_TRUE(CanUndo(operation.Get()));
        EXPECT_FALSE(CanRedo(operation.Get()));
        ASSERT_EQ(operation->Undo(), S_OK);
        EXPECT_FALSE(CanUndo(operation.Get()));
        EXPECT_TRUE(CanRedo(operation.Get()));
        ASSERT_EQ(operation->Redo(), S_OK);
        EXPECT_TRUE(CanUndo(operation.Get()));
    }
}

TEST_F(OperationRecords, IncompleteRecordsNeitherUndoNorRedo) {
    // Taken once for all entries, so a change made by one of them would also show up in the checks
    // of those that follow.
    const Snapshot before = TakeSnapshot();
    for (const RecordCase& record : IncompleteRecords()) {
        SCOPED_TRACE(record.name);
        auto operation = Make<IOperation>(*record.clsid);
        // InitOperation comes before filling here, so the operation already counts as done. If it
        // still refuses to undo, the reason can only be its record.
        ASSERT_EQ(operation->InitOperation(app_.Get()), S_OK);
        record.fill(operation.Get());
        EXPECT_FALSE(CanUndo(operation.Get()));
        EXPECT_FALSE(CanRedo(operation.Get()));
        // Declining is not an error: both calls return S_OK and do nothing. A caller that wants to
        // know whether something will happen has to ask CanUndo or CanRedo first.
        EXPECT_EQ(operation->Undo(), S_OK);
        EXPECT_EQ(operation->Redo(), S_OK);
        EXPECT_EQ(TakeSnapshot(), before);
        // Nothing empties the listener before the first entry, so this also requires that adding
        // the shape in SetUp fires no element event.
        EXPECT_EQ(listener_->Take(), std::vector<HeardEvent>{});
    }
}

TEST_F(OperationRecords, DoPushesTheOperationOnTheApplicationsStack) {
    auto move = Make<IMoveObjectGroupOperation>(CLSID_MoveObjectGroupOperation);
    move->SetRefObjects(ids_.Get());
    move->SetOffsetValue(4, 0);
    auto operation = move.As<IOperation>();
    // Without an application there is no stack to record into.
    EXPECT_EQ(operation->Do(), E_UNEXPECTED);
    // Starts as true so that a call which fails to write its answer is noticed.
    VARIANT_BOOL can = VARIANT_TRUE;
    stack_->CanUndo(&can);
    EXPECT_EQ(can, VARIANT_FALSE);
    // A refused Do must not mark the change as done either.
    EXPECT_FALSE(CanUndo(operation.Get()));

    operation->InitOperation(app_.Get());
    // Called on the operation itself and not through the stack, so the stack is still empty when
    // Do is tested below.
    operation->Undo();
    EXPECT_TRUE(CanRedo(operation.Get()));
    EXPECT_EQ(listener_->Take(), (std::vector<HeardEvent>{{ChangeType_MoveGeo, {id_}}}));
    // Do marks the change done again and records it; it neither changes the drawing nor fires.
    const Snapshot before = TakeSnapshot();
    ASSERT_EQ(operation->Do(), S_OK);
    EXPECT_TRUE(CanUndo(operation.Get()));
    EXPECT_EQ(TakeSnapshot(), before);
    EXPECT_EQ(listener_->Take(), std::vector<HeardEvent>{});
    // This time the stack calls the operation. The shape was never moved by 4 beforehand and Do
    // did not move it, so the two undos take its left edge from 0 to -4 and then to -8; the test
    // looks only at the events and the flag.
    Undo();
    EXPECT_EQ(listener_->Take(), (std::vector<HeardEvent>{{ChangeType_MoveGeo, {id_}}}));
    EXPECT_FALSE(CanUndo(operation.Get()));
}

// --- batches

class BatchOperations : public OperationFixture {
protected:
    // Returns the operation without InitOperation. It relies on the batch it is added to for the
    // application and for counting as done.
    com::ComPtr<IOperation> Move(const std::vector<LONG>& ids, double dx, double dy) {
        auto move = Make<IMoveObjectGroupOperation>(CLSID_MoveObjectGroupOperation);
        move->SetRefObjects(IdList(ids).Get());
        move->SetOffsetValue(dx, dy);
        return move.As<IOperation>();
    }
    // Scales about (x, y) with the same factor in both directions, and like Move leaves
    // InitOperation to the batch.
    com::ComPtr<IOperation> Scale(const std::vector<LONG>& ids, double x, double y, double factor) {
        auto scale = Make<IScaleObjectGroupOperation>(CLSID_ScaleObjectGroupOperation);
        scale->SetRefObjects(IdList(ids).Get());
        scale->SetScaleInformation(x, y, factor, factor);
        return scale.As<IOperation>();
    }
    // The children must be listed in the order in which their changes were made. The callers pass
    // temporaries, so after recording only the batch keeps the children alive and only the stack
    // keeps the batch.
    com::ComPtr<IBatchOperation> Batch(std::initializer_list<com::ComPtr<IOperation>> children) {
        auto batch = MakeOperation<IBatchOperation>(CLSID_BatchOperation);
        for (const auto& child : children) EXPECT_EQ(batch->Add(child.Get()), S_OK);
        return batch;
    }
};

// The second child worked on what the first left: undoing must reverse the second first.
TEST_F(BatchOperations, UndoRunsTheChildrenLastAddedFirstAndRedoInOrder) {
    const LONG a = AddShape(1, 2);
    const Snapshot before = TakeSnapshot();
    // The changes are made on the entity directly, because recording an operation does not carry
    // it out.
    Entity(a)->Move(10, 0);
    Entity(a)->Scale(core_test::MakePoint(0, 0).Get(), 2, 2);
    const Snapshot after = TakeSnapshot();
    // The corner at (1, 2) went to (11, 2) and then to (22, 4). Undoing the scale first gives (11,
    // 2) and then (1, 2); undoing the move first would give (12, 4) and then (6, 2).
    Record(Batch({Move({a}, 10, 0), Scale({a}, 0, 0, 2)}).Get());

    Undo();
    EXPECT_EQ(TakeSnapshot(), before);
    EXPECT_EQ(listener_->Take(), (std::vector<HeardEvent>{{ChangeType_ModifyGeo, {a}}, {ChangeType_MoveGeo, {a}}}));
    Redo();
    EXPECT_EQ(TakeSnapshot(), after);
    EXPECT_EQ(listener_->Take(), (std::vector<HeardEvent>{{ChangeType_MoveGeo, {a}}, {ChangeType_ModifyGeo, {a}}}));
    // A second undo shows that the redo marked the batch and both children as done again.
    Undo();
    EXPECT_EQ(TakeSnapshot(), before);
}

// A command that replaces an entity: the old one leaves the drawing order, the new one is added
// at its end; undoing brings the old one back in its place and takes the new one out.
TEST_F(BatchOperations, ReplacementRestoresTheDrawingOrder) {
    // With three shapes the middle one can be replaced, so putting it back in its place differs
    // from adding it at the end. The order goes from a, b, c to a, c, d; undo takes out d and then
    // returns b between a and c.
    const std::vector<LONG> ids = AddShapes(3);
    const Snapshot before = TakeSnapshot();
    system_->Remove(ids[1]);
    const LONG added = AddShape(50, 50);
    auto remove = MakeOperation<IDeleteObjectOperation>(CLSID_DeleteObjectOperation);
    // The entity has already left the drawing when the operation gets its ID, and the test passes
    // no position along.
    remove->SetRefObjects(IdList({ids[1]}).Get());
    auto create = MakeOperation<ICreateObjectOperation>(CLSID_CreateObjectOperation);
    create->SetRefObjects(IdList({added}).Get());
    const Snapshot after = TakeSnapshot();
    Record(Batch({remove.As<IOperation>(), create.As<IOperation>()}).Get());

    Undo();
    // Only the order is compared. A snapshot also has a record for every entity in the shapes
    // collection, and the new entity was not there when the first one was taken.
    EXPECT_EQ(DrawingOrder(), before.order);
    EXPECT_EQ(listener_->Take(),
              (std::vector<HeardEvent>{{ChangeType_DeleteGeo, {added}}, {ChangeType_NewGeo, {ids[1]}}}));
    Redo();
    EXPECT_EQ(TakeSnapshot(), after);
    Undo();
    EXPECT_EQ(DrawingOrder(), before.order);
}

TEST_F(BatchOperations, CanActOnlyWhenEveryChildCan) {
    const LONG a = AddShape(0, 0);
    // No child can refuse in an empty batch, so it answers yes to both questions at once.
    auto empty = MakeOperation<IBatchOperation>(CLSID_BatchOperation).As<IOperation>();
    EXPECT_TRUE(CanUndo(empty.Get()));
    EXPECT_TRUE(CanRedo(empty.Get()));

    auto incomplete = Make<IMoveObjectGroupOperation>(CLSID_MoveObjectGroupOperation).As<IOperation>();
    auto batch = Batch({Move({a}, 1, 0), incomplete});
    EXPECT_FALSE(CanUndo(batch.As<IOperation>().Get()));
    const Snapshot before = TakeSnapshot();
    // The first child could be undone on its own. The batch must ask all children before it runs
    // one, or the drawing would be left with half a change.
    batch.As<IOperation>()->Undo();
    EXPECT_EQ(TakeSnapshot(), before);
    EXPECT_EQ(listener_->Take(), std::vector<HeardEvent>{});
    // A null child is ignored with S_OK, whereas the batch itself is refused as its own child:
    // asking or undoing it would then call itself without end.
    EXPECT_EQ(batch->Add(nullptr), S_OK);
    EXPECT_EQ(batch->Add(batch.As<IOperation>().Get()), E_INVALIDARG);
}

// Children added before the batch has its application get it when the batch does; the batch
// alone goes on the stack, so one undo reverses every child.
TEST_F(BatchOperations, PassesItsApplicationToEveryChildAndIsRecordedAlone) {
    const LONG a = AddShape(0, 0);
    const Snapshot before = TakeSnapshot();
    Entity(a)->Move(3, 0);
    Entity(a)->Move(0, 4);
    // Made without MakeOperation on purpose, so that the batch has no application yet when its
    // children are added.
    auto batch = Make<IBatchOperation>(CLSID_BatchOperation);
    batch->Add(Move({a}, 3, 0).Get());
    batch->Add(Move({a}, 0, 4).Get());
    auto operation = batch.As<IOperation>();
    ASSERT_EQ(operation->InitOperation(app_.Get()), S_OK);
    EXPECT_TRUE(CanUndo(operation.Get()));
    Record(operation.Get());

    Undo();
    EXPECT_EQ(TakeSnapshot(), before);
    // One call on the stack fires two events, one for each child.
    EXPECT_EQ(listener_->Take().size(), 2u);
    // If the children had been recorded beside the batch, their entries would still be on the
    // stack after this one undo and the answer would stay true.
    VARIANT_BOOL can = VARIANT_TRUE;
    stack_->CanUndo(&can);
    EXPECT_EQ(can, VARIANT_FALSE);
}

}  // namespace
