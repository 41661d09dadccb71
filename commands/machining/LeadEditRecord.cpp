/*
 * Collects the deletions, creations and in-place changes of a run and turns them into one batch
 * operation on the undo stack. Remove, Add and BeforeChange gather ids and earlier states while
 * the run goes on; Record then builds the operations from those lists. Listeners hear of new ids
 * through Announce, during the run or at its end.
 */
#include "commands/machining/LeadEditRecord.h"

#include <algorithm>

#include "commands/base/CommandHelpers.h"
#include "core/interfaces/ObjectContracts.h"
#include "core/interfaces/UxIdentifiers.h"

namespace kestrix {

namespace {

// `announced` counts the ids already sent: with 5 ids and a count of 3, the last 2 go out. It
// moves on before the event fires, so a failing event does not send the same ids again.
void AnnounceFrom(IZvApplication* app, const IdList& ids, size_t& announced, MapChangeType type) {
    if (announced >= ids.size()) return;
    const IdList fresh(ids.begin() + static_cast<std::ptrdiff_t>(announced), ids.end());
    announced = ids.size();
    FireElementEvent(app, NewIdList(fresh).Get(), type);
}

}  // namespace

LeadEditRecord::LeadEditRecord(IZvApplication* app) : app_(app) {}

LeadEditRecord::~LeadEditRecord() {
    if (!recorded_) com::GuardCall([&] { return Record(), S_OK; });
}

void LeadEditRecord::Remove(LONG id) {
    // Noted before the table call, so the step holds the id even when that call fails.
    removed_.push_back(id);
    Call(SystemTableOf(app_.Get()), &ISysObjectTable::Remove, id);
}

LONG LeadEditRecord::Add(IUxDbEntity* entity) {
    LONG id = -1;
    Call(ShapeTableOf(app_.Get()), &IUxDbObjectTable::Add, entity, &id);
    created_.push_back(id);
    return id;
}

void LeadEditRecord::BeforeChange(LONG id, IUxDbEntity* entity) {
    // An entity created in this run needs no earlier state, since its creation is already part of
    // the step.
    const bool known = std::any_of(changes_.begin(), changes_.end(), [&](const Change& c) { return c.id == id; });
    if (known || std::find(created_.begin(), created_.end(), id) != created_.end()) return;
    com::ComPtr<IClone> copy;
    Call(QueryCore<IClone>(com::ComPtr<IUxDbEntity>(entity)), &IClone::Clone, copy.Put());
    // `before` is a copy and `entity` the live object, so changes made up to Record still count.
    changes_.push_back({id, QueryCore<IUxDbEntity>(copy), com::ComPtr<IUxDbEntity>(entity)});
}

void LeadEditRecord::Announce() {
    AnnounceFrom(app_.Get(), removed_, announcedRemoved_, ChangeType_DeleteGeo);
    AnnounceFrom(app_.Get(), created_, announcedCreated_, ChangeType_NewGeo);
}

void LeadEditRecord::Record() {
    if (recorded_) return;
    // Set before the work, so a Record that fails half way is not run again by the destructor.
    recorded_ = true;
    if (removed_.empty() && created_.empty() && changes_.empty()) return;
    IZvApplication* app = app_.Get();
    const auto batch = NewOperation<IBatchOperation>(CLSID_BatchOperation, app);
    if (!removed_.empty()) {
        const auto deletion = NewOperation<IDeleteObjectOperation>(CLSID_DeleteObjectOperation, app);
        Call(deletion, &IDeleteObjectOperation::SetRefObjects, NewIdList(removed_).Get());
        Call(batch, &IBatchOperation::Add, QueryCore<IOperation>(deletion).Get());
    }
    if (!created_.empty()) {
        const auto creation = NewOperation<ICreateObjectOperation>(CLSID_CreateObjectOperation, app);
        Call(creation, &ICreateObjectOperation::SetRefObjects, NewIdList(created_).Get());
        Call(batch, &IBatchOperation::Add, QueryCore<IOperation>(creation).Get());
    }
    for (const Change& change : changes_) {
        const auto edit = NewOperation<IModifyElementOperation>(CLSID_ModifyElementOperation, app);
        Call(edit, &IModifyElementOperation::SetRefObject, change.before.Get(), change.entity.Get());
        Call(batch, &IBatchOperation::Add, QueryCore<IOperation>(edit).Get());
    }
    PlaceOnUndoStack(batch);
    Announce();
}

}  // namespace kestrix
