#pragma once
#include <unordered_map>
#include <vector>

#include "core/base/UxModule.h"
#include "core/geometry/BoxUnion.h"
#include "core/interfaces/DocumentInternals.h"
#include "core/interfaces/ExtentInterfaces.h"
#include "core/model/document/EntityBoxIndex.h"
#include "core/model/document/IdIndex.h"
#include "platform/com/ComPtr.h"

namespace ux {

// The registry by object ID, in ascending order of ID, with an index by ID beside it: the view
// and the commands look entities up by ID all the time.
class UxDbObjectTable : public UxObject<IUxDbObjectTable, IObjectTableInternals> {
public:
    // IUxDbObjectTable
    HRESULT Add(IUxDbEntity* pUxDb, LONG* nObjectId) override;
    HRESULT Remove(LONG nObjectId) override;
    HRESULT get_Count(LONG* pVal) override;
    HRESULT FindObject(LONG nObjectId, IUxDbEntity** pRes) override;
    HRESULT GetID(LONG nIndex, LONG* nObjectId) override;
    HRESULT Clear() override;
    HRESULT GetBound(double* XMin, double* XMax, double* YMin, double* YMax, VARIANT_BOOL* pRes) override;
    HRESULT get_Layer(IUxLayer** pVal) override;
    HRESULT put_Layer(IUxLayer* newVal) override;
    HRESULT FindId(IUxDbEntity* pRes, LONG* pId) override;

    // IObjectTableInternals
    HRESULT SetOwnerMap(IUxMap* map) override;
    HRESULT ShutDown() override;
    HRESULT AppendWithId(LONG id, IUxDbEntity* entity) override;
    HRESULT SortById() override;
    HRESULT AppendEntry(LONG, LONG, IUxDbEntity*) override { return E_NOTIMPL; }
    HRESULT Reserve(LONG more) override;

private:
    struct Entry {
        LONG id;
        com::ComPtr<IUxDbEntity> entity;
    };
    // The first entry with the ID, or end(); a binary search while the entries are in order.
    std::vector<Entry>::iterator Find(LONG id);
    // Appends an entry and indexes it, or changes nothing when memory runs out.
    void AppendIndexed(LONG id, IUxDbEntity* entity);

    std::vector<Entry> entries_;
    // The entity of the first entry with the ID (the earliest appended) and how many carry it.
    IdIndex byId_;
    Box lastBound_{0, 0, 0, 0};
    IUxMap* map_ = nullptr;
    com::ComPtr<IUxLayer> layer_;
};

// The entities drawn and stored on their own, in drawing order (also the machining order).
class SysObjectTable : public UxObject<ISysObjectTable, IObjectTableInternals, IDrawingOrderMemory, IUxDrawingOrderWalk,
                                       IUxDrawingOrderNear, IUxDrawingOrderArrange> {
public:
    // ISysObjectTable
    HRESULT Add(LONG nOID, LONG nType, LONG* pRes) override;
    HRESULT Remove(LONG nID) override;
    HRESULT get_Count(LONG* pVal) override;
    HRESULT GetID(LONG nIndex, LONG* pRes) override;
    HRESULT Clear() override;
    HRESULT GetBound(double* XMin, double* XMax, double* YMin, double* YMax, VARIANT_BOOL* pRes) override;
    HRESULT RemoveTo(LONG ObjectID, LONG nNewIndex) override;
    HRESULT GetObject(LONG nID, IUxDbEntity** pRes) override;

    // IObjectTableInternals
    HRESULT SetOwnerMap(IUxMap* map) override;
    HRESULT ShutDown() override;
    HRESULT AppendWithId(LONG, IUxDbEntity*) override { return E_NOTIMPL; }
    HRESULT SortById() override { return E_NOTIMPL; }
    HRESULT AppendEntry(LONG type, LONG id, IUxDbEntity* entity) override;
    HRESULT Reserve(LONG more) override;

    // IDrawingOrderMemory
    HRESULT GetRemovedPlace(LONG id, LONG* index, ULONGLONG* sequence) override;

    // IUxDrawingOrderWalk
    bool HasExtent() override;
    void Walk(IUxEntityVisitor& visitor) override;

    // IUxDrawingOrderNear: declines while an ID stands more than once.
    bool WalkNear(double xMin, double xMax, double yMin, double yMax, IUxEntityVisitor& visitor) override;

    // IUxDrawingOrderArrange
    HRESULT Arrange(const std::vector<LONG>& idsInOrder) override;

private:
    struct Entry {
        LONG type;
        LONG id;
        com::ComPtr<IUxDbEntity> entity;
        IUxDbEntityExtent* extent;  // the entity's own interface, asked for once
    };
    struct RemovedPlace {
        LONG index;
        ULONGLONG sequence;
    };
    void RememberRemoval(LONG id, LONG index);
    // Appends an entry and indexes it, or changes nothing when memory runs out.
    void AppendIndexed(LONG type, LONG id, IUxDbEntity* entity);
    // After an entry with the ID left or moved: the index again names the first entry's entity.
    void ReindexAfterChange(LONG id, bool removed);
    // Arrange while no ID stands twice.
    HRESULT ArrangeUnique(const std::vector<LONG>& idsInOrder);
    // The box index after an entry with the ID left.
    void UnindexBox(LONG id);

    void NoteChange(MapChangeType change) const;
    // The entry's part of the drawing's extent: only geometry on feature layers or none counts.
    static bool ExtentOf(const Entry& entry, Box* box);

    std::vector<Entry> entries_;
    // Where an ID stands in the drawing order: the entity of its first entry and how many entries
    // carry it. The view asks for every entity by ID on every redraw.
    IdIndex byId_;
    // How many IDs stand more than once: only then can an entry show another entry's entity.
    size_t repeatedIds_ = 0;
    Box lastBound_{0, 0, 0, 0};
    IUxMap* map_ = nullptr;
    // Only IDs that are out of the drawing order: an ID added again is forgotten.
    std::unordered_map<LONG, RemovedPlace> removedPlaces_;
    ULONGLONG removals_ = 0;
    // Declared after the entries, so that it lets go of their entities before they are released.
    EntityBoxIndex boxes_;
};

}  // namespace ux
