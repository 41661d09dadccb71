#include "core/model/commands/DeleteObjectOperation.h"

#include <algorithm>

#include "core/interfaces/DocumentInternals.h"

namespace ux {

namespace {

bool InDrawingOrder(ISysObjectTable* system, LONG id) {
    com::ComPtr<IUxDbEntity> entity;
    system->GetObject(id, entity.Put());
    return entity != nullptr;
}

}  // namespace

// The places are taken as soon as the record is handed over, while the system table's memory of
// the removals is fresh.
HRESULT DeleteObjectOperation::SetRefObjects(IArrayLong* pIds) {
    return com::GuardCall([&] {
        places_.clear();
        IdListOperation::SetRefObjects(pIds);
        NotePlaces();
        return S_OK;
    });
}

void DeleteObjectOperation::NotePlaces() {
    const auto memory = context_.SystemTable().As<IDrawingOrderMemory>();
    if (!memory) return;
    for (LONG id : Ids()) {
        Place place{-1, 0};
        if (places_.count(id) == 0 && memory->GetRemovedPlace(id, &place.index, &place.sequence) == S_OK)
            places_.emplace(id, place);
    }
}

void DeleteObjectOperation::Apply(bool forward) {
    const std::vector<LONG> ids = Ids();
    if (const auto selection = context_.Selection()) selection->Clear();
    if (forward)
        Remove(ids);
    else
        Restore(ids);
    if (!ids.empty()) context_.FireElementEvent(ids_.Get(), forward ? ChangeType_DeleteGeo : ChangeType_NewGeo);
}

void DeleteObjectOperation::Remove(const std::vector<LONG>& ids) {
    const auto system = context_.SystemTable();
    if (!system) return;
    for (LONG id : ids) system->Remove(id);
    NotePlaces();
}

// Entities go back in the reverse order of their removal, each at the index it was removed from,
// which rebuilds the drawing order as it stood before. An entity whose place is unknown is
// appended at the end; one that is in the drawing order already is not added twice.
void DeleteObjectOperation::Restore(const std::vector<LONG>& ids) {
    const auto system = context_.SystemTable();
    const auto selection = context_.Selection();
    NotePlaces();
    std::vector<LONG> order = ids;
    std::stable_sort(order.begin(), order.end(), [&](LONG a, LONG b) {
        const auto placeA = places_.find(a), placeB = places_.find(b);
        if (placeB == places_.end()) return placeA != places_.end();
        return placeA != places_.end() && placeA->second.sequence > placeB->second.sequence;
    });
    for (LONG id : order) {
        if (!system || InDrawingOrder(system.Get(), id)) continue;
        LONG added = -1;
        system->Add(id, UxDbGeometryType, &added);
        const auto place = places_.find(id);
        if (added == id && place != places_.end()) system->RemoveTo(id, place->second.index);
    }
    places_.clear();
    if (selection)
        for (LONG id : ids) selection->Add(id);
}

}  // namespace ux
