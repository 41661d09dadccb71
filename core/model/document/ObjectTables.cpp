#include "core/model/document/ObjectTables.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "core/base/IdPositions.h"
#include "core/base/ResultHelpers.h"
#include "core/interfaces/EntityInterfaces.h"
#include "platform/com/ErrorInfo.h"

namespace ux {

namespace {

HRESULT ReportBound(const Box& bound, bool any, double* XMin, double* XMax, double* YMin, double* YMax,
                    VARIANT_BOOL* pRes) {
    if (!XMin || !XMax || !YMin || !YMax) return E_POINTER;
    *pRes = ToVariantBool(any);
    if (!any) return S_OK;
    *XMin = bound.xMin;
    *XMax = bound.xMax;
    *YMin = bound.yMin;
    *YMax = bound.yMax;
    return S_OK;
}

bool OnFeatureLayerOrNone(IUxDbEntity* entity) {
    com::ComPtr<IUxLayer> layer;
    entity->get_Layer(layer.Put());
    if (!layer) return true;
    UxLayerType type = UxUnkownLayer;
    layer->get_LayerType(&type);
    return type == UxFeatureLayer;
}

// The core's barcode placeholder has no class to be stored under: a drawing that held one could
// never be saved again, so it never enters one.
HRESULT RefuseUnstorable(IUxDbEntity* entity) {
    com::ComPtr<IUxDbBarcode> barcode;
    entity->QueryInterface(IUxDbBarcode::iid, barcode.PutVoid());
    if (!barcode) return S_OK;
    com::SetErrorDescription("The barcode placeholder of the core cannot be part of a drawing.");
    return E_INVALIDARG;
}

}  // namespace

// --- shape table

std::vector<UxDbObjectTable::Entry>::iterator UxDbObjectTable::Find(LONG id) {
    const auto found =
        std::lower_bound(entries_.begin(), entries_.end(), id, [](const Entry& e, LONG key) { return e.id < key; });
    if (found != entries_.end() && found->id == id) return found;
    // A read appends in stored order and sorts afterwards.
    return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
}

// The entry takes the one reference it holds: a read appends every entity of a drawing, and each
// reference counted up and down again costs a locked instruction.
void UxDbObjectTable::AppendIndexed(LONG id, IUxDbEntity* entity) {
    const auto [indexed, added] = byId_.Emplace(id, entity);
    try {
        entries_.push_back({id, com::ComPtr<IUxDbEntity>(entity)});
    } catch (...) {
        if (added) byId_.Erase(id);
        throw;
    }
    ++indexed->count;
}

HRESULT UxDbObjectTable::Add(IUxDbEntity* pUxDb, LONG* nObjectId) {
    if (!pUxDb || !nObjectId) return E_POINTER;
    const auto internals = com::ComPtr<IUxMap>(map_).As<IUxMapInternals>();
    if (!internals) return E_UNEXPECTED;
    return com::GuardCall([&] {
        HRESULT hr = RefuseUnstorable(pUxDb);
        if (FAILED(hr)) return hr;
        // A group's members enter before the group, so that they are in the table when it is.
        if (const auto owner = com::ComPtr<IUxDbEntity>(pUxDb).As<IMapMemberOwner>()) hr = owner->EnterMembers(map_);
        if (FAILED(hr)) return hr;
        LONG id = 0;
        hr = internals->TakeNextObjectId(&id);
        if (FAILED(hr)) return hr;
        // IDs only grow, so appending keeps the order; a table filled out of order is sorted first.
        if (!entries_.empty() && entries_.back().id >= id) SortById();
        AppendIndexed(id, pUxDb);
        com::ComPtr<ISysObjectTable> system;
        map_->get_SystemTable(system.Put());
        LONG added = 0;
        if (system) system->Add(id, UxDbGeometryType, &added);
        map_->put_MapChangeType(ChangeType_NewGeo);
        *nObjectId = id;
        return S_OK;
    });
}

HRESULT UxDbObjectTable::Remove(LONG nObjectId) {
    IdIndex::Entry* const indexed = byId_.Find(nObjectId);
    if (!indexed) return S_OK;
    const auto found = Find(nObjectId);
    entries_.erase(found);
    if (--indexed->count == 0) {
        byId_.Erase(nObjectId);
    } else {
        indexed->entity = Find(nObjectId)->entity.Get();
    }
    if (map_) {
        com::ComPtr<ISysObjectTable> system;
        map_->get_SystemTable(system.Put());
        if (system) system->Remove(nObjectId);
        map_->put_MapChangeType(ChangeType_DeleteGeo);
    }
    return S_OK;
}

HRESULT UxDbObjectTable::get_Count(LONG* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = static_cast<LONG>(entries_.size());
    return S_OK;
}

// An ID that is not in the table gives a null entity and E_INVALIDARG.
HRESULT UxDbObjectTable::FindObject(LONG nObjectId, IUxDbEntity** pRes) {
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    const IdIndex::Entry* const found = byId_.Find(nObjectId);
    if (!found) return E_INVALIDARG;
    found->entity->AddRef();
    *pRes = found->entity;
    return S_OK;
}

HRESULT UxDbObjectTable::GetID(LONG nIndex, LONG* nObjectId) {
    if (!nObjectId) return E_POINTER;
    *nObjectId = IsIndexIn(nIndex, entries_.size()) ? entries_[nIndex].id : -1;
    return S_OK;
}

HRESULT UxDbObjectTable::Clear() {
    entries_.clear();
    byId_.Clear();
    return S_OK;
}

// Entities without an extent are skipped; the flag stays FALSE when none has one.
HRESULT UxDbObjectTable::GetBound(double* XMin, double* XMax, double* YMin, double* YMax, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    BoxUnion bounds;
    for (const Entry& entry : entries_) {
        com::ComPtr<IUxGeBound2d> bound;
        entry.entity->GetBound(bound.Put());
        bounds.Add(bound.Get());
    }
    if (bounds.Any()) lastBound_ = bounds.Result();
    return ReportBound(lastBound_, bounds.Any(), XMin, XMax, YMin, YMax, pRes);
}

HRESULT UxDbObjectTable::get_Layer(IUxLayer** pVal) { return layer_.CopyTo(pVal); }

HRESULT UxDbObjectTable::put_Layer(IUxLayer* newVal) {
    layer_ = com::ComPtr<IUxLayer>(newVal);
    return S_OK;
}

HRESULT UxDbObjectTable::FindId(IUxDbEntity* pRes, LONG* pId) {
    if (!pId) return E_POINTER;
    *pId = -1;
    if (!pRes) return S_OK;
    const auto identity = IdentityOf(pRes);
    for (const Entry& entry : entries_) {
        if (entry.entity.Get() == pRes || IdentityOf(entry.entity.Get()) == identity) {
            *pId = entry.id;
            break;
        }
    }
    return S_OK;
}

HRESULT UxDbObjectTable::SetOwnerMap(IUxMap* map) {
    map_ = map;
    return S_OK;
}

HRESULT UxDbObjectTable::ShutDown() {
    layer_ = nullptr;
    map_ = nullptr;
    // The list is taken first, so that an entity whose exit reaches back into the table finds it empty.
    std::vector<Entry> entries;
    entries.swap(entries_);
    byId_.Clear();
    for (const Entry& entry : entries) entry.entity->Exit();
    return S_OK;
}

HRESULT UxDbObjectTable::AppendWithId(LONG id, IUxDbEntity* entity) {
    if (!entity) return E_POINTER;
    return com::GuardCall([&] {
        const HRESULT hr = RefuseUnstorable(entity);
        if (SUCCEEDED(hr)) AppendIndexed(id, entity);
        return hr;
    });
}

namespace {

// Room for `more` entries beyond those held, in the list and in its index by ID.
template <class Entries, class Index>
HRESULT ReserveTableRoom(Entries& entries, Index& index, LONG more) {
    if (more <= 0) return S_OK;
    try {
        entries.reserve(entries.size() + static_cast<size_t>(more));
        index.Reserve(static_cast<size_t>(more));
    } catch (const std::exception&) {
        // Advice only: the table grows as it goes.
    }
    return S_OK;
}

}  // namespace

HRESULT UxDbObjectTable::Reserve(LONG more) { return ReserveTableRoom(entries_, byId_, more); }

HRESULT UxDbObjectTable::SortById() {
    const auto byId = [](const Entry& a, const Entry& b) { return a.id < b.id; };
    // A file written by this program lists its entities in order already, and the sort would take
    // a buffer as large as the table only to move nothing.
    if (std::is_sorted(entries_.begin(), entries_.end(), byId)) return S_OK;
    std::stable_sort(entries_.begin(), entries_.end(), byId);
    return S_OK;
}

// --- system table

void SysObjectTable::NoteChange(MapChangeType change) const {
    if (map_) map_->put_MapChangeType(change);
}

HRESULT SysObjectTable::Add(LONG nOID, LONG nType, LONG* pRes) {
    if (pRes) *pRes = -1;
    if (!map_) return static_cast<HRESULT>(-1);
    com::ComPtr<IUxDbObjectTable> shapes;
    map_->get_ShapeTable(shapes.Put());
    com::ComPtr<IUxDbEntity> entity;
    if (shapes) shapes->FindObject(nOID, entity.Put());
    if (!entity) return static_cast<HRESULT>(-1);
    return com::GuardCall([&] {
        AppendIndexed(nType, nOID, entity.Get());
        removedPlaces_.erase(nOID);
        NoteChange(ChangeType_NewGeo);
        if (pRes) *pRes = nOID;
        // Callers take a non-negative result code as success.
        return static_cast<HRESULT>(nOID);
    });
}

HRESULT SysObjectTable::Remove(LONG nID) {
    const auto found = std::find_if(entries_.rbegin(), entries_.rend(), [&](const Entry& e) { return e.id == nID; });
    if (found == entries_.rend()) return S_OK;
    const auto at = std::next(found).base();
    RememberRemoval(nID, static_cast<LONG>(at - entries_.begin()));
    entries_.erase(at);
    ReindexAfterChange(nID, true);
    UnindexBox(nID);
    NoteChange(ChangeType_DeleteGeo);
    return S_OK;
}

void SysObjectTable::AppendIndexed(LONG type, LONG id, IUxDbEntity* entity) {
    const auto [indexed, added] = byId_.Emplace(id, entity);
    // The entity holds the interface alive as long as the entry holds the entity.
    com::ComPtr<IUxDbEntityExtent> extent;
    entity->QueryInterface(IUxDbEntityExtent::iid, extent.PutVoid());
    try {
        entries_.push_back({type, id, com::ComPtr<IUxDbEntity>(entity), extent.Get()});
    } catch (...) {
        if (added) byId_.Erase(id);
        throw;
    }
    if (++indexed->count == 2) ++repeatedIds_;
    boxes_.Add({id, entity, extent.Get()});
}

void SysObjectTable::UnindexBox(LONG id) {
    // An ID that still stands shows another entry's entity now: only a new index knows it.
    if (byId_.Contains(id)) {
        boxes_.Reset();
    } else {
        boxes_.Remove(id);
    }
}

void SysObjectTable::ReindexAfterChange(LONG id, bool removed) {
    IdIndex::Entry* const indexed = byId_.Find(id);
    if (!indexed) return;
    if (removed && --indexed->count == 0) {
        byId_.Erase(id);
        return;
    }
    if (removed && indexed->count == 1) --repeatedIds_;
    // Only an ID that stands more than once can have another first entry now.
    if (indexed->count < 2 && !removed) return;
    const auto first = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
    if (first != entries_.end()) indexed->entity = first->entity.Get();
}

void SysObjectTable::RememberRemoval(LONG id, LONG index) {
    try {
        removedPlaces_.insert_or_assign(id, RemovedPlace{index, ++removals_});
    } catch (const std::bad_alloc&) {
        // Without the memory an entity whose deletion is undone comes back at the end instead.
        removedPlaces_.erase(id);
    }
}

HRESULT SysObjectTable::GetRemovedPlace(LONG id, LONG* index, ULONGLONG* sequence) {
    if (!index || !sequence) return E_POINTER;
    const auto found = removedPlaces_.find(id);
    *index = found != removedPlaces_.end() ? found->second.index : -1;
    *sequence = found != removedPlaces_.end() ? found->second.sequence : 0;
    return found != removedPlaces_.end() ? S_OK : S_FALSE;
}

HRESULT SysObjectTable::get_Count(LONG* pVal) {
    if (pVal) *pVal = static_cast<LONG>(entries_.size());
    return S_OK;
}

HRESULT SysObjectTable::GetID(LONG nIndex, LONG* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = IsIndexIn(nIndex, entries_.size()) ? entries_[nIndex].id : -1;
    return S_OK;
}

HRESULT SysObjectTable::Clear() {
    boxes_.Reset();
    entries_.clear();
    byId_.Clear();
    repeatedIds_ = 0;
    removedPlaces_.clear();
    NoteChange(ChangeType_DeleteGeo);
    return S_OK;
}

// Entities on system layers never widen the drawing's extent; the flag stays FALSE when nothing
// contributed, so that callers do not take a stale extent for the drawing's.
HRESULT SysObjectTable::GetBound(double* XMin, double* XMax, double* YMin, double* YMax, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    BoxUnion bounds;
    for (const Entry& entry : entries_) {
        Box box;
        if (ExtentOf(entry, &box)) bounds.Add(box);
    }
    if (bounds.Any()) lastBound_ = bounds.Result();
    return ReportBound(lastBound_, bounds.Any(), XMin, XMax, YMin, YMax, pRes);
}

bool SysObjectTable::ExtentOf(const Entry& entry, Box* box) {
    if (entry.type != UxDbGeometryType || !OnFeatureLayerOrNone(entry.entity.Get())) return false;
    if (!entry.extent) return ReadArrayExtent(entry.entity.Get(), box);
    return entry.extent->GetArrayExtent(&box->xMin, &box->xMax, &box->yMin, &box->yMax) == S_OK;
}

bool SysObjectTable::HasExtent() {
    Box box;
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& entry) { return ExtentOf(entry, &box); });
}

void SysObjectTable::Walk(IUxEntityVisitor& visitor) {
    // By index, so that a visitor that breaks the rule and adds an entry does not walk on freed memory.
    for (size_t index = 0; index < entries_.size(); ++index) {
        const Entry& entry = entries_[index];
        if (repeatedIds_ == 0) {
            visitor.Visit(entry.id, entry.entity.Get(), entry.extent);
            continue;
        }
        // An ID that stands twice shows its first entry's entity in both places.
        IUxDbEntity* shown = byId_.Find(entry.id)->entity;
        visitor.Visit(entry.id, shown, shown == entry.entity.Get() ? entry.extent : nullptr);
    }
}

HRESULT SysObjectTable::RemoveTo(LONG ObjectID, LONG nNewIndex) {
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == ObjectID; });
    if (found == entries_.end()) return S_OK;
    const auto last = static_cast<LONG>(entries_.size()) - 1;
    const LONG target = std::clamp<LONG>(nNewIndex, 0, last);
    const auto from = found - entries_.begin();
    if (from < target) {
        std::rotate(found, found + 1, entries_.begin() + target + 1);
    } else if (from > target) {
        std::rotate(entries_.begin() + target, found, found + 1);
    }
    ReindexAfterChange(ObjectID, false);
    return com::GuardCall([&] {
        std::vector<LONG> order;
        order.reserve(entries_.size());
        for (const Entry& entry : entries_) order.push_back(entry.id);
        boxes_.Reorder(order);
        return S_OK;
    });
}

HRESULT SysObjectTable::Arrange(const std::vector<LONG>& idsInOrder) {
    if (idsInOrder.size() != entries_.size()) return E_INVALIDARG;
    return com::GuardCall([&] {
        if (repeatedIds_ == 0) return ArrangeUnique(idsInOrder);
        // Entries and wanted places matched by ID; a stable sort pairs the repeats of an ID in
        // their order, so that an ID standing twice keeps its entries' order.
        using Keyed = std::pair<LONG, size_t>;
        std::vector<Keyed> held(entries_.size()), wanted(idsInOrder.size());
        for (size_t i = 0; i < entries_.size(); ++i) held[i] = {entries_[i].id, i};
        for (size_t i = 0; i < idsInOrder.size(); ++i) wanted[i] = {idsInOrder[i], i};
        const auto byId = [](const Keyed& a, const Keyed& b) { return a.first < b.first; };
        std::stable_sort(held.begin(), held.end(), byId);
        std::stable_sort(wanted.begin(), wanted.end(), byId);
        // Checked before anything moves, so that a refused order leaves every entry in place.
        for (size_t i = 0; i < held.size(); ++i)
            if (held[i].first != wanted[i].first) return E_INVALIDARG;
        std::vector<Entry> arranged(entries_.size());
        for (size_t i = 0; i < held.size(); ++i) arranged[wanted[i].second] = std::move(entries_[held[i].second]);
        entries_.swap(arranged);
        // Walked from the back, so that the first entry of a repeated ID is the one indexed.
        if (repeatedIds_ != 0)
            for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry)
                byId_.Find(entry->id)->entity = entry->entity.Get();
        boxes_.Reorder(idsInOrder);
        return S_OK;
    });
}

HRESULT SysObjectTable::ArrangeUnique(const std::vector<LONG>& idsInOrder) {
    std::vector<LONG> held(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) held[i] = entries_[i].id;
    IdPositions positions(held);
    // Every wanted ID found and taken once, as many as there are entries: the same IDs. Checked
    // before anything moves, so that a refused order leaves every entry in place.
    std::vector<size_t> from(idsInOrder.size());
    for (size_t i = 0; i < idsInOrder.size(); ++i)
        if ((from[i] = positions.Take(idsInOrder[i])) == IdPositions::kNone) return E_INVALIDARG;
    std::vector<Entry> arranged(entries_.size());
    for (size_t i = 0; i < from.size(); ++i) arranged[i] = std::move(entries_[from[i]]);
    entries_.swap(arranged);
    boxes_.Reorder(idsInOrder);
    return S_OK;
}

bool SysObjectTable::WalkNear(double xMin, double xMax, double yMin, double yMax, IUxEntityVisitor& visitor) {
    if (repeatedIds_ != 0) return false;
    std::vector<const EntityBoxIndex::Member*> near;
    try {
        if (boxes_.NeedsBuild()) {
            std::vector<EntityBoxIndex::Member> members;
            members.reserve(entries_.size());
            for (const Entry& entry : entries_) members.push_back({entry.id, entry.entity.Get(), entry.extent});
            boxes_.Build(members);
        }
        boxes_.Near(Box{xMin, xMax, yMin, yMax}, &near);
    } catch (const std::bad_alloc&) {
        boxes_.Reset();
        return false;
    }
    for (const EntityBoxIndex::Member* member : near) visitor.Visit(member->id, member->entity, member->extent);
    return true;
}

HRESULT SysObjectTable::GetObject(LONG nID, IUxDbEntity** pRes) {
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    const IdIndex::Entry* const found = byId_.Find(nID);
    if (!found) return S_OK;
    *pRes = found->entity;
    (*pRes)->AddRef();
    return S_OK;
}

HRESULT SysObjectTable::SetOwnerMap(IUxMap* map) {
    map_ = map;
    return S_OK;
}

HRESULT SysObjectTable::ShutDown() {
    map_ = nullptr;
    boxes_.Reset();
    entries_.clear();
    byId_.Clear();
    repeatedIds_ = 0;
    removedPlaces_.clear();
    return S_OK;
}

HRESULT SysObjectTable::Reserve(LONG more) { return ReserveTableRoom(entries_, byId_, more); }

HRESULT SysObjectTable::AppendEntry(LONG type, LONG id, IUxDbEntity* entity) {
    if (!entity) return E_POINTER;
    return com::GuardCall([&] {
        AppendIndexed(type, id, entity);
        return S_OK;
    });
}

}  // namespace ux
