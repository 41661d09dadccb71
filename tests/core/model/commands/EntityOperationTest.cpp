// Moves, rotations, scales, mirrors and edits of geometry entities undone and redone: the
// entities' records come back as they were, and the map reports each step.
#include <cmath>
#include <functional>
#include <string>

#include "tests/core/model/commands/OperationTestSupport.h"

namespace {

using namespace operation_test;

// The entities' geometry and turn, for transformations whose arithmetic is not exact.
struct Shapes {
    // Clones of the entities' geometries, in the order of the IDs they were taken for.
    std::vector<com::ComPtr<IUxGeEntity2d>> geometries;
    // Runs parallel to geometries: the same index means the same entity.
    std::vector<double> angles;
};

// Adds ways to capture and compare geometry to the common fixture, for cases where comparing
// records byte for byte is too strict or takes in too much.
class EntityOperations : public OperationFixture {
protected:
    // The IDs must belong to entities the shape table holds, since the result of Entity is used
    // without a check.
    Shapes ShapesOf(const std::vector<LONG>& ids) {
        Shapes shapes;
        for (LONG id : ids) {
            com::ComPtr<IUxGeEntity2d> geometry;
            Entity(id)->get_Geometry(geometry.Put());
            // A clone keeps the captured shape apart from the entity, so that a later move or turn
            // cannot change the expected values along with the actual ones.
            com::ComPtr<IClone> copy;
            geometry.As<IClone>()->Clone(copy.Put());
            shapes.geometries.push_back(copy.As<IUxGeEntity2d>());
            double angle = 0;
            Entity(id)->get_RotateAngle(&angle);
            shapes.angles.push_back(angle);
        }
        return shapes;
    }
    // Captures the current shapes and compares them by index, so expected must have been taken
    // with the same IDs in the same order.
    void ExpectNear(const Shapes& expected, const std::vector<LONG>& ids) {
        const Shapes now = ShapesOf(ids);
        const auto tol = core_test::MakeTol(1e-9, 1e-9);
        for (size_t i = 0; i < ids.size(); ++i) {
            // Starts as false, so a comparison call that fails without setting it counts as a
            // difference.
            VARIANT_BOOL equal = VARIANT_FALSE;
            now.geometries[i]->isEqualTo(expected.geometries[i].Get(), tol.Get(), &equal);
            EXPECT_EQ(equal, VARIANT_TRUE) << "entity " << ids[i];
            EXPECT_NEAR(now.angles[i], expected.angles[i], 1e-9) << "entity " << ids[i];
        }
    }
    // Uses a far tighter tolerance than ExpectNear, as it compares shapes that were stored and put
    // back, not calculated.
    static bool SameGeometry(IUxGeEntity2d* a, IUxGeEntity2d* b) {
        VARIANT_BOOL equal = VARIANT_FALSE;
        a->isEqualTo(b, core_test::MakeTol(1e-12, 1e-12).Get(), &equal);
        return equal != VARIANT_FALSE;
    }
    // Returns what the entity hands out, without the clone that ShapesOf makes. A test that needs
    // a lasting copy has to clone it.
    com::ComPtr<IUxGeEntity2d> GeometryOf(LONG id) {
        com::ComPtr<IUxGeEntity2d> geometry;
        Entity(id)->get_Geometry(geometry.Put());
        return geometry;
    }
};

// A transformation as the caller makes it and records it. Moves and scales by powers of two are
// exact, so their records must come back byte for byte; rotations and mirrors are compared within
// a tolerance.
struct TransformCase {
    // Serves as the test's name suffix and as the printed form of the case.
    const char* name;
    const CLSID* clsid;
    // The kind of event expected from Undo and Redo alike.
    MapChangeType event;
    // Chooses between comparing whole snapshots and comparing geometry and angle within a
    // tolerance.
    bool exact;
    // Applies the transformation to one entity directly, as the caller would before recording it.
    std::function<void(IUxDbEntity*)> change;
    // Gives the operation the same values that change applies. The two must agree, or Undo would
    // reverse a different transformation from the one that was made.
    std::function<void(IUnknown*)> record;
    friend void PrintTo(const TransformCase& transform, std::ostream* out) { *out << transform.name; }
};

// Both the change and the record of the mirror case call this, so each gets a line of its own with
// the same axis.
com::ComPtr<IUxGeLineSeg2d> MirrorLine() {
    auto line = Make<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
    line->set(-3, -7, 4, 11);
    return line;
}

// The offsets 2.5 and -1.25 have exact binary forms, and the scale factors 4 and 0.5 have the
// exact inverses 0.25 and 2. Turning by 170 or mirroring at a slanting line rounds, hence the
// false flag there. Move is also the one case that reports ChangeType_MoveGeo.
const TransformCase kTransforms[] = {
    {"Move", &CLSID_MoveObjectGroupOperation, ChangeType_MoveGeo, true,
     [](IUxDbEntity* entity) { entity->Move(2.5, -1.25); },
     [](IUnknown* op) { com::ComPtr<IUnknown>(op).As<IMoveObjectGroupOperation>()->SetOffsetValue(2.5, -1.25); }},
    {"Rotate", &CLSID_RotationObjectOperation, ChangeType_ModifyGeo, false,
     [](IUxDbEntity* entity) { entity->Rotate(core_test::MakePoint(3, -4).Get(), 170); },
     [](IUnknown* op) { com::ComPtr<IUnknown>(op).As<IRotationObjectOperation>()->SetRotateInfo(3, -4, 170); }},
    {"Scale", &CLSID_ScaleObjectGroupOperation, ChangeType_ModifyGeo, true,
     [](IUxDbEntity* entity) { entity->Scale(core_test::MakePoint(1, 2).Get(), 4, 0.5); },
     [](IUnknown* op) {
         // The two factors differ, so an operation that swapped them or used one for both
         // directions would not bring the entity back.
         com::ComPtr<IUnknown>(op).As<IScaleObjectGroupOperation>()->SetScaleInformation(1, 2, 4, 0.5);
     }},
    {"Mirror", &CLSID_MirrorOperation, ChangeType_ModifyGeo, false,
     [](IUxDbEntity* entity) { entity->mirror(MirrorLine().Get()); },
     [](IUnknown* op) { com::ComPtr<IUnknown>(op).As<IMirrorOperation>()->SetMirrorInfo(MirrorLine().Get()); }},
};

// Runs each test once per entry of kTransforms and hides from the tests which operation interface
// is behind the case.
class Transforms : public EntityOperations, public testing::WithParamInterface<TransformCase> {
protected:
    // A new operation of the case's class with the listed IDs and the case's values.
    com::ComPtr<IOperation> Recorded(const std::vector<LONG>& ids) {
        // The class comes from the case, so the object is held by the common IOperation interface,
        // and the IDs and values are set through the specific ones.
        auto operation = MakeOperation<IOperation>(*GetParam().clsid);
        SetIds(operation.Get(), IdList(ids).Get());
        GetParam().record(operation.Get());
        return operation;
    }
    // The ID list is set through the interface of the particular operation. As yields an empty
    // pointer for an interface the object does not have, so the calls for the other kinds are
    // skipped.
    static void SetIds(IOperation* operation, IArrayLong* ids) {
        if (auto move = com::ComPtr<IUnknown>(operation).As<IMoveObjectGroupOperation>()) move->SetRefObjects(ids);
        if (auto rotate = com::ComPtr<IUnknown>(operation).As<IRotationObjectOperation>()) rotate->SetRefObjects(ids);
        if (auto scale = com::ComPtr<IUnknown>(operation).As<IScaleObjectGroupOperation>()) scale->SetRefObjects(ids);
        if (auto mirror = com::ComPtr<IUnknown>(operation).As<IMirrorOperation>()) mirror->SetRefObjects(ids);
    }
    void ExpectDrawing(const Snapshot& expected, const Shapes& shapes, const std::vector<LONG>& ids) {
        // The exact branch covers the whole drawing and ignores shapes and ids. The other checks
        // just the geometry and angle of the entities in ids.
        if (GetParam().exact)
            EXPECT_EQ(TakeSnapshot(), expected);
        else
            ExpectNear(shapes, ids);
    }
};

TEST_P(Transforms, UndoAndRedoRestoreTheEntitiesAndReportThem) {
    const TransformCase& transform = GetParam();
    const std::vector<LONG> all = AddShapes(3);
    // Listed against the order of creation and without the middle entity. The events must keep
    // this order, and the checks over all three show whether the unlisted one was left alone.
    const std::vector<LONG> changed = {all[2], all[0]};
    const Snapshot before = TakeSnapshot();
    const Shapes shapesBefore = ShapesOf(all);
    // The change is made by hand first; the operation describes it afterwards and is not expected
    // to carry it out when recorded.
    for (LONG id : changed) transform.change(Entity(id).Get());
    const Snapshot after = TakeSnapshot();
    const Shapes shapesAfter = ShapesOf(all);
    // Without a visible change, the checks after Undo would pass even if Undo did nothing.
    ASSERT_NE(before, after);
    Record(Recorded(changed).Get());

    // Undo and Redo work on entities that were already changed back and forth, so a second cycle
    // shows an error that builds up or a step that works just once.
    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE(cycle);
        Undo();
        ExpectDrawing(before, shapesBefore, all);
        EXPECT_EQ(listener_->Take(), (std::vector<HeardEvent>{{transform.event, changed}}));
        Redo();
        ExpectDrawing(after, shapesAfter, all);
        EXPECT_EQ(listener_->Take(), (std::vector<HeardEvent>{{transform.event, changed}}));
    }
}

// Entities that left the shape table are passed over; the event still goes out, listing only the
// entities that were transformed.
TEST_P(Transforms, PassOverEntitiesTheDrawingNoLongerHolds) {
    const LONG kept = AddShape(0, 0);
    const Snapshot before = TakeSnapshot();
    // The entity was not transformed beforehand, so Undo applies the inverse to an untouched
    // shape. That is why the drawing must differ from before afterwards: it proves the known
    // entity was handled although 404 was not found.
    Record(Recorded({kept, 404}).Get());
    Undo();
    EXPECT_NE(TakeSnapshot(), before);
    EXPECT_EQ(listener_->Take(), (std::vector<HeardEvent>{{GetParam().event, {kept}}}));
    Redo();

    // Now no listed ID is known. Nothing is calculated, so the snapshots must be equal even for
    // the transformations that are otherwise compared within a tolerance.
    Record(Recorded({404, 405}).Get());
    const Snapshot now = TakeSnapshot();
    Undo();
    Redo();
    EXPECT_EQ(TakeSnapshot(), now);
    // An event with an empty list goes out for each step, whereas a creation or deletion with an
    // empty list stays silent.
    EXPECT_EQ(listener_->Take(), (std::vector<HeardEvent>{{GetParam().event, {}}, {GetParam().event, {}}}));
}

INSTANTIATE_TEST_SUITE_P(Operations, Transforms, testing::ValuesIn(kTransforms),
                         [](const testing::TestParamInfo<TransformCase>& info) {
                             // GoogleTest puts this at the end of the test's name in place of a
                             // number, so the names in kTransforms must be unique.
                             return std::string(info.param.name);
                         });

// --- edits of one entity

TEST_F(EntityOperations, AGeometryEditComesBackEveryTimeFromTheOperationsOwnCopies) {
    com::ComPtr<IUxDbEntity> entity;
    const LONG id = AddShape(0, 0, &entity);
    const Snapshot before = TakeSnapshot();
    com::ComPtr<IClone> oldCopy;
    // The old shape is cloned before the edit, which gives the test an object of its own to move
    // about later.
    GeometryOf(id).As<IClone>()->Clone(oldCopy.Put());
    const auto oldGeometry = oldCopy.As<IUxGeEntity2d>();
    const auto newGeometry = Square(7, 7, 3);
    entity->put_Geometry(newGeometry.Get());
    const Snapshot after = TakeSnapshot();
    auto edit = MakeOperation<IModifyUxDbGraphicsOperation>(CLSID_ModifyUxDbGraphicsOperation);
    edit->SetRefObject(entity.As<IUxDbGraphics>().Get());
    edit->ModifyGeometry(oldGeometry.Get(), newGeometry.Get());
    Record(edit.Get());
    // What the caller and the entity do with the geometries afterwards does not reach the record.
    oldGeometry->Move(100, 100);
    // Had the operation kept the caller's objects instead of copies, Undo and Redo would now bring
    // back squares shifted by 100.
    newGeometry->Move(100, 100);

    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE(cycle);
        Undo();
        EXPECT_EQ(TakeSnapshot(), before);
        EXPECT_EQ(listener_->Take(), (std::vector<HeardEvent>{{ChangeType_ModifyGeo, {id}}}));
        // Disturbs the entity's geometry after Undo. Redo must still bring the square from (7, 7,
        // 3), so it may not build on what the entity holds at that moment.
        GeometryOf(id)->Move(-50, 0);
        Redo();
        EXPECT_TRUE(SameGeometry(GeometryOf(id).Get(), Square(7, 7, 3).Get()));
        EXPECT_EQ(listener_->Take(), (std::vector<HeardEvent>{{ChangeType_ModifyGeo, {id}}}));
        // Does the same after Redo, for the next Undo. If the operation had handed its stored
        // geometry to the entity, this move could spoil the copy for later steps.
        GeometryOf(id)->Move(0, -50);
    }
    // A last pair without disturbance in between, so that the whole drawing can be compared and
    // not just the geometry.
    Undo();
    EXPECT_EQ(TakeSnapshot(), before);
    Redo();
    EXPECT_EQ(TakeSnapshot(), after) << "the stored geometries stayed as they were handed over";
}

// The commands record a geometry edit and then let the technics data follow the new shape
// (InitTechnicsData): undo gives back the lead points and direction of before as well.
TEST_F(EntityOperations, AGeometryEditUndoesTheTechnicsDataThatFollowedIt) {
    com::ComPtr<IUxDbEntity> entity;
    const LONG id = AddShape(0, 0, &entity);
    const Snapshot before = TakeSnapshot();
    const auto oldGeometry = GeometryOf(id);
    const auto newGeometry = Square(7, 7, 3);
    auto edit = MakeOperation<IModifyUxDbGraphicsOperation>(CLSID_ModifyUxDbGraphicsOperation);
    edit->SetRefObject(entity.As<IUxDbGraphics>().Get());
    // The operation is given both shapes before the entity receives the new one, so it can still
    // see the entity in its old state.
    edit->ModifyGeometry(oldGeometry.Get(), newGeometry.Get());
    entity->put_Geometry(newGeometry.Get());
    Record(edit.Get());
    // Runs after Record, so the new technics data does not exist yet when the operation is
    // recorded. Redo can bring it back just if the operation picks it up later, at the latest when
    // Undo is called.
    ASSERT_EQ(entity.As<ITechnicsProp>()->InitTechnicsData(), S_OK);
    const Snapshot after = TakeSnapshot();
    // Makes sure the edit shows in the records at all; otherwise the cycles below would prove
    // nothing.
    ASSERT_NE(after, before);
    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE(cycle);
        Undo();
        EXPECT_EQ(TakeSnapshot(), before);
        Redo();
        EXPECT_EQ(TakeSnapshot(), after);
    }
}

TEST_F(EntityOperations, AnElementEditRestoresTheWholeState) {
    com::ComPtr<IUxDbEntity> entity;
    const LONG id = AddShape(0, 0, &entity);
    const Snapshot before = TakeSnapshot();
    com::ComPtr<IClone> oldState;
    // The clone has to be made before the first change, since it serves as the state to which Undo
    // returns.
    entity.As<IClone>()->Clone(oldState.Put());
    entity->Move(5, 5);
    // Fill mode, output flag and array values lie outside the geometry, so an operation that
    // stored just the shape would fail here.
    entity->put_FillMode(2);
    entity->put_Output(VARIANT_FALSE);
    entity->put_IsArray(VARIANT_TRUE);
    entity->put_Row(3);
    const Snapshot after = TakeSnapshot();
    auto edit = MakeOperation<IModifyElementOperation>(CLSID_ModifyElementOperation);
    // The first argument is the state before, the second the entity itself, whose state at this
    // moment is the one Redo must bring back.
    edit->SetRefObject(oldState.As<IUxDbEntity>().Get(), entity.Get());
    Record(edit.Get());
    entity->put_FillMode(1);
    // The old state is altered too, so Undo must work from a copy made when the state was handed
    // over.
    oldState.As<IUxDbEntity>()->Move(1, 1);
    const Snapshot changedSince = TakeSnapshot();

    Undo();
    EXPECT_EQ(TakeSnapshot(), before);
    EXPECT_EQ(listener_->Take(), (std::vector<HeardEvent>{{ChangeType_ModifyGeo, {id}}}));
    Redo();
    EXPECT_EQ(TakeSnapshot(), after) << "the state handed over, not the one the entity had later";
    // Confirms that the later fill mode shows up in a snapshot. If it did not, the check above
    // could not tell the two states apart.
    EXPECT_NE(TakeSnapshot(), changedSince);
    EXPECT_EQ(listener_->Take(), (std::vector<HeardEvent>{{ChangeType_ModifyGeo, {id}}}));
}

// Edits keep working on an entity that left the drawing, without telling the map about it.
TEST_F(EntityOperations, AnEntityOutsideTheDrawingIsEditedSilently) {
    // MakeShape builds the entity without putting it into the drawing, unlike AddShape. The
    // operation can reach it just through the pointer given to SetRefObject.
    const auto entity = MakeShape(0, 0);
    // A snapshot of the drawing would not contain this entity, so its own record is compared
    // instead.
    const Bytes before = RecordOf(entity.Get());
    const auto newGeometry = Square(1, 1, 1);
    com::ComPtr<IUxGeEntity2d> oldGeometry;
    entity->get_Geometry(oldGeometry.Put());
    auto geometryEdit = MakeOperation<IModifyUxDbGraphicsOperation>(CLSID_ModifyUxDbGraphicsOperation);
    geometryEdit->SetRefObject(entity.As<IUxDbGraphics>().Get());
    ASSERT_EQ(geometryEdit->ModifyGeometry(oldGeometry.Get(), newGeometry.Get()), S_OK);
    entity->put_Geometry(newGeometry.Get());
    Record(geometryEdit.Get());
    Undo();
    EXPECT_EQ(RecordOf(entity.Get()), before);
    // The entity was changed back, as the check above shows, yet the map hears nothing, because
    // the entity is not part of what it displays.
    EXPECT_EQ(listener_->Take(), std::vector<HeardEvent>{});
}

}  // namespace
