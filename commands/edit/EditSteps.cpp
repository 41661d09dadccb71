/*
 * Three recorders that each gather changes to the drawing into one undoable step. Callers work
 * through a step object, which notes ids or records as it goes, and Record closes the step and
 * tells listeners. They differ when Record is never reached: ReplacementStep's destructor takes
 * its changes back, while those of CreationStep and ModificationStep record what was done so far.
 */
#include "commands/edit/EditSteps.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "commands/base/CommandHelpers.h"
#include "commands/edit/EditEntities.h"
#include "commands/edit/nodes/NodeModel.h"
#include "core/interfaces/DocumentInternals.h"
#include "core/interfaces/UxIdentifiers.h"

namespace kestrix {

// ---- ReplacementStep -----------------------------------------------------------------------------

ReplacementStep::ReplacementStep(IZvApplication* app) : app_(app) {}

ReplacementStep::~ReplacementStep() {
    if (settled_ || Empty()) return;
    // The same operations that undo would run, applied at once and never placed on the stack.
    com::GuardCall([&] { return Call(Batch(), &IOperation::Undo), S_OK; });
}

// The id is noted before the table is asked, so that if the call throws, the destructor's undo
// still covers it. Add has to work the other way round, as its id comes from the table.
void ReplacementStep::Remove(LONG id) {
    removed_.push_back(id);
    Call(SystemTableOf(app_.Get()), &ISysObjectTable::Remove, id);
}

LONG ReplacementStep::Add(IUxDbEntity* entity) {
    LONG id = -1;
    Call(ShapeTableOf(app_.Get()), &IUxDbObjectTable::Add, entity, &id);
    created_.push_back(id);
    return id;
}

// Brings an object back under its own id and counts it as created, so that it belongs to the
// step's creation record. Any other id in answer, such as the initial -1, is a failure.
void ReplacementStep::Restore(LONG id) {
    LONG added = -1;
    Call(SystemTableOf(app_.Get()), &ISysObjectTable::Add, id, static_cast<LONG>(UxDbGeometryType), &added);
    if (added != id) throw com::ComError(E_FAIL, ISysObjectTable::iid, "the object is not in the drawing");
    created_.push_back(id);
}

com::ComPtr<IOperation> ReplacementStep::Batch() const {
    IZvApplication* app = app_.Get();
    const auto batch = NewOperation<IBatchOperation>(CLSID_BatchOperation, app);
    const auto deletion = NewOperation<IDeleteObjectOperation>(CLSID_DeleteObjectOperation, app);
    Call(deletion, &IDeleteObjectOperation::SetRefObjects, NewIdList(removed_).Get());
    Call(batch, &IBatchOperation::Add, QueryCore<IOperation>(deletion).Get());
    const auto creation = NewOperation<ICreateObjectOperation>(CLSID_CreateObjectOperation, app);
    Call(creation, &ICreateObjectOperation::SetRefObjects, NewIdList(created_).Get());
    Call(batch, &IBatchOperation::Add, QueryCore<IOperation>(creation).Get());
    return QueryCore<IOperation>(batch);
}

void ReplacementStep::Record() {
    if (settled_ || Empty()) {
        settled_ = true;
        return;
    }
    // settled_ is set only after Do, so a throw here still lets the destructor put the drawing
    // back; it is set before the events, so a throw from those does not undo a finished step.
    Call(Batch(), &IOperation::Do);
    settled_ = true;
    FireElementEvent(app_.Get(), NewIdList(removed_).Get(), ChangeType_DeleteGeo);
    FireElementEvent(app_.Get(), NewIdList(created_).Get(), ChangeType_NewGeo);
}

// ---- CreationStep --------------------------------------------------------------------------------

CreationStep::CreationStep(IZvApplication* app) : app_(app) {}

CreationStep::~CreationStep() {
    if (!recorded_) com::GuardCall([&] { return Record(), S_OK; });
}

LONG CreationStep::Add(IUxDbEntity* entity) {
    LONG id = -1;
    Call(ShapeTableOf(app_.Get()), &IUxDbObjectTable::Add, entity, &id);
    created_.push_back(id);
    return id;
}

// The tables take the number of further objects, the vector the total: with 10 ids noted and 50 to
// come, the tables get 50 and the list 60. A count beyond the range of LONG is cut to its largest
// value.
void CreationStep::Reserve(size_t count) {
    const auto more = static_cast<LONG>(std::min<size_t>(count, std::numeric_limits<LONG>::max()));
    for (const auto& table :
         {ShapeTableOf(app_.Get()).As<IObjectTableInternals>(), SystemTableOf(app_.Get()).As<IObjectTableInternals>()})
        if (table) table->Reserve(more);
    try {
        created_.reserve(created_.size() + static_cast<size_t>(more));
    } catch (const std::exception&) {
        // Advice only, as for the tables: the list grows as it goes.
    }
}

void CreationStep::Record() {
    if (recorded_) return;
    // Set first, unlike settled_ in ReplacementStep: if a later call throws, the destructor does
    // not try the same recording again.
    recorded_ = true;
    if (created_.empty()) return;
    const auto ids = NewIdList(created_);
    const auto creation = NewOperation<ICreateObjectOperation>(CLSID_CreateObjectOperation, app_.Get());
    Call(creation, &ICreateObjectOperation::SetRefObjects, ids.Get());
    PlaceOnUndoStack(creation);
    FireElementEvent(app_.Get(), ids.Get(), ChangeType_NewGeo);
}

// ---- ModificationStep ----------------------------------------------------------------------------

ModificationStep::ModificationStep(IZvApplication* app)
    : app_(app), batch_(NewOperation<IBatchOperation>(CLSID_BatchOperation, app)) {}

ModificationStep::~ModificationStep() {
    if (!recorded_) com::GuardCall([&] { return Record(), S_OK; });
}

void ModificationStep::AddGeometryChange(LONG id, IUxDbEntity* entity, IUxGeEntity2d* oldGeometry,
                                         IUxGeEntity2d* newGeometry) {
    const auto record = NewOperation<IModifyUxDbGraphicsOperation>(CLSID_ModifyUxDbGraphicsOperation, app_.Get());
    Call(record, &IModifyUxDbGraphicsOperation::SetRefObject,
         QueryCore<IUxDbGraphics>(com::ComPtr<IUxDbEntity>(entity)).Get());
    Call(record, &IModifyUxDbGraphicsOperation::ModifyGeometry, oldGeometry, newGeometry);
    Call(batch_, &IBatchOperation::Add, QueryCore<IOperation>(record).Get());
    changed_.push_back(id);
}

// Such a record is not counted in changed_, so a step that holds nothing else reaches the undo
// stack only when Record gets evenWhenEmpty as true.
void ModificationStep::AddOperation(IOperation* record) {
    if (record) Call(batch_, &IBatchOperation::Add, record);
}

void ModificationStep::Record(bool evenWhenEmpty) {
    if (recorded_) return;
    recorded_ = true;
    if (changed_.empty() && !evenWhenEmpty) return;
    if (!changed_.empty()) FireElementEvent(app_.Get(), NewIdList(changed_).Get(), ChangeType_ModifyGeo);
    PlaceOnUndoStack(batch_);
}

void ReplaceGeometry(ModificationStep& step, LONG id, IUxDbEntity* entity, IUxGeEntity2d* newGeometry) {
    com::ComPtr<IUxGeEntity2d> old;
    Call(entity, &IUxDbEntity::get_Geometry, old.Put());
    // The old shape is cloned before put_Geometry, so the record holds the state from before the
    // change. InitTechnicsOf comes last, when the entity already has its new shape.
    step.AddGeometryChange(id, entity, CloneGeometry(old.Get()).Get(), newGeometry);
    Call(entity, &IUxDbEntity::put_Geometry, newGeometry);
    InitTechnicsOf(entity);
}

}  // namespace kestrix
