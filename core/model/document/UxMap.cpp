/*
 * Holds one drawing: a shape table with the entities by ID, a system table with the drawing order,
 * a layer table, the array settings and the sinks that hear of changes. Contents bundles what
 * belongs to the document, so that a new document or a finished read can replace it as one value.
 * Reading fills a separate map in ReadStaged, and Adopt then moves its contents here. The shape
 * and system tables keep a plain pointer to their map, so whoever replaces the contents must shut
 * the outgoing tables down first and set the owner of the incoming ones.
 */
#include "core/model/document/UxMap.h"

#include <algorithm>
#include <string>

#include "core/base/ArrayGrid.h"
#include "core/base/ResultHelpers.h"
#include "core/base/StoredClasses.h"
#include "core/geometry/BoxUnion.h"
#include "core/model/document/StoredEntities.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Runtime.h"

namespace ux {

namespace {

// One stored entity at least: its ID, an empty ProgID and the layer flag.
constexpr uint32_t kMinEntityBytes = kMinI4Bytes + kMinBstrBytes + kMinI4Bytes;

// A null table, or one without the internal interface, is passed over in silence. A null map cuts
// the table's link to its owner.
void SetOwnerOf(IUnknown* table, IUxMap* map) {
    com::ComPtr<IObjectTableInternals> internals;
    if (table && SUCCEEDED(table->QueryInterface(IObjectTableInternals::iid, internals.PutVoid()))) {
        internals->SetOwnerMap(map);
    }
}

// Accepting null lets ReleaseTables run on a map that has no tables yet, as in the constructor, or
// has none left after ShutDown.
void ShutDownTable(IUnknown* table) {
    com::ComPtr<IObjectTableInternals> internals;
    if (table && SUCCEEDED(table->QueryInterface(IObjectTableInternals::iid, internals.PutVoid()))) {
        internals->ShutDown();
    }
}

// Gives null for a null table or one without the interface, so the caller must test the result.
com::ComPtr<IObjectTableInternals> InternalsOf(IUnknown* table) {
    com::ComPtr<IObjectTableInternals> internals;
    if (table) table->QueryInterface(IObjectTableInternals::iid, internals.PutVoid());
    return internals;
}

// An entity that cannot tell its type gives -1, and AdjustAllImageToBack leaves it where it
// stands.
LONG TypeOf(IUxDbEntity* entity) {
    UXDBTYPE type = UxDbGeometryType;
    return SUCCEEDED(entity->get_type(&type)) ? type : -1;
}

}  // namespace

UxMap::UxMap() : sinks_(IID_IUxMapEvent) {
    // A constructor has no result to return. If the tables cannot be made, contents_.shapes stays
    // null, and ReadStaged tests for that.
    VARIANT_BOOL done = VARIANT_FALSE;
    NewDocument(&done);
}

// Tables that outlive their map must not reach back into it.
UxMap::~UxMap() {
    SetOwnerOf(contents_.shapes.Get(), nullptr);
    SetOwnerOf(contents_.system.Get(), nullptr);
}

// Works on a separate Contents and sets the owner only once all three tables exist, so a failure
// leaves the map and its present tables as they are.
HRESULT UxMap::MakeTables(Contents* contents) {
    HRESULT hr = com::CreateInstance(CLSID_UxDbObjectTable, &contents->shapes);
    if (SUCCEEDED(hr)) hr = com::CreateInstance(CLSID_SysObjectTable, &contents->system);
    if (SUCCEEDED(hr)) hr = com::CreateInstance(CLSID_LayerObjectTable, &contents->layers);
    if (FAILED(hr)) return hr;
    SetOwnerOf(contents->shapes.Get(), this);
    SetOwnerOf(contents->system.Get(), this);
    return S_OK;
}

// Shuts the tables down before letting go of them: a caller may still hold one from get_ShapeTable
// or get_SystemTable, and dropping the map's reference alone would leave it as it was, with its
// link to this map.
void UxMap::ReleaseTables() {
    ShutDownTable(contents_.shapes.Get());
    ShutDownTable(contents_.system.Get());
    if (contents_.layers) contents_.layers->Clear();
    contents_.shapes = nullptr;
    contents_.system = nullptr;
    contents_.layers = nullptr;
}

HRESULT UxMap::get_ShapeTable(IUxDbObjectTable** pVal) { return contents_.shapes.CopyTo(pVal); }
HRESULT UxMap::get_SystemTable(ISysObjectTable** pVal) { return contents_.system.CopyTo(pVal); }
HRESULT UxMap::get_LayerTable(ILayerObjectTable** pVal) { return contents_.layers.CopyTo(pVal); }
HRESULT UxMap::get_CurrentLayer(IUxLayer** pVal) { return currentLayer_.CopyTo(pVal); }

HRESULT UxMap::put_CurrentLayer(IUxLayer* newVal) {
    currentLayer_ = com::ComPtr<IUxLayer>(newVal);
    return S_OK;
}

// The kept extent is dropped first. It stays null when the drawing has no extent, since GetBound
// then succeeds without a result.
HRESULT UxMap::RecalcFullExtent() {
    fullExtent_ = nullptr;
    return GetBound(fullExtent_.Put());
}

// S_OK with a null result means that nothing in the drawing has an extent, or that the tables are
// gone, so callers must test the pointer as well as the result. Box takes both x values before the
// y values, in the same order as the table's GetBound.
HRESULT UxMap::GetBound(IUxGeBound2d** pRes) {
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    if (!contents_.system) return S_OK;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    VARIANT_BOOL any = VARIANT_FALSE;
    contents_.system->GetBound(&xmin, &xmax, &ymin, &ymax, &any);
    if (!any) return S_OK;
    return HandOut(NewBound(Box{xmin, xmax, ymin, ymax}), pRes);
}

// The new tables are made before the old ones are released, so a failure keeps the current
// document. pRes may be null and is written on success only.
HRESULT UxMap::NewDocument(VARIANT_BOOL* pRes) {
    return com::GuardCall([&] {
        Contents fresh;
        HRESULT hr = MakeTables(&fresh);
        if (FAILED(hr)) return hr;
        ReleaseTables();
        contents_ = std::move(fresh);
        currentLayer_ = nullptr;
        fullExtent_ = nullptr;
        changeType_ = ChangeType_No;
        clipboardIds_.clear();
        arrayElements_.clear();
        // The owner is told last, when the fields already describe the new document. The sinks are
        // not told here; that takes a separate call of FireNewDocument.
        if (owner_) owner_->DocumentRenewed();
        if (pRes) *pRes = VARIANT_TRUE;
        return S_OK;
    });
}

HRESULT UxMap::SaveDocument(BSTR, VARIANT_BOOL*) { return S_OK; }
HRESULT UxMap::OpenDocument(BSTR, VARIANT_BOOL*) { return S_OK; }

HRESULT UxMap::get_CurrentDocumentName(BSTR* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = contents_.name.Copy();
    // A document without a name gives null and S_OK; a null copy of a name that exists is a
    // failure.
    return (*pVal || !contents_.name) ? S_OK : E_OUTOFMEMORY;
}

HRESULT UxMap::put_CurrentDocumentName(BSTR newVal) {
    contents_.name = com::Bstr(newVal);
    return S_OK;
}

// The getters and setters for a single count keep it at 1 or more, while SetArrayOffsetCfg and a
// stored record put in whatever they are given. A stored 0 therefore reads as 1 here and as 0
// through GetArrayOffsetCfg.
HRESULT UxMap::get_Arraycolumn(LONG* pVal) { return Report(std::max<LONG>(contents_.array.columns, 1), pVal); }
HRESULT UxMap::put_Arraycolumn(LONG newVal) {
    contents_.array.columns = std::max<LONG>(newVal, 1);
    return S_OK;
}
HRESULT UxMap::get_ArrayRow(LONG* pVal) { return Report(std::max<LONG>(contents_.array.rows, 1), pVal); }
HRESULT UxMap::put_ArrayRow(LONG newVal) {
    contents_.array.rows = std::max<LONG>(newVal, 1);
    return S_OK;
}

HRESULT UxMap::SetArrayOffsetCfg(LONG Rows, LONG Cols, double OffsetRow, double OffsetCol, double OffsetCWRow,
                                 double OffsetCWCol) {
    ArraySettings& array = contents_.array;
    array.rows = Rows;
    array.columns = Cols;
    array.offsetRow = OffsetRow;
    array.offsetCol = OffsetCol;
    array.offsetCWRow = OffsetCWRow;
    array.offsetCWCol = OffsetCWCol;
    return S_OK;
}

HRESULT UxMap::GetArrayOffsetCfg(LONG* Rows, LONG* Cols, double* OffsetRow, double* OffsetCol, double* OffsetCWRow,
                                 double* OffsetCWCol) {
    // All six pointers are checked before the first is written, so a refused call leaves no output
    // half filled.
    if (!Rows || !Cols || !OffsetRow || !OffsetCol || !OffsetCWRow || !OffsetCWCol) return E_INVALIDARG;
    const ArraySettings& array = contents_.array;
    *Rows = array.rows;
    *Cols = array.columns;
    *OffsetRow = array.offsetRow;
    *OffsetCol = array.offsetCol;
    *OffsetCWRow = array.offsetCWRow;
    *OffsetCWCol = array.offsetCWCol;
    return S_OK;
}

HRESULT UxMap::get_IsSimpleDrawArray(VARIANT_BOOL* pVal) { return Report(contents_.array.simpleDrawing, pVal); }
HRESULT UxMap::put_IsSimpleDrawArray(VARIANT_BOOL newVal) {
    contents_.array.simpleDrawing = newVal;
    return S_OK;
}

// The stored counts are used as they are: a count of 0 set through SetArrayOffsetCfg shrinks the
// extent by one copy, as the view draws it.
HRESULT UxMap::GetArrayBound(IUxGeBound2d** pVal) {
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    com::ComPtr<IUxGeBound2d> bound;
    HRESULT hr = GetBound(bound.Put());
    // A drawing without an extent has nothing to widen and gives null with S_OK.
    if (FAILED(hr) || !bound) return hr;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    bound->get(&xmin, &xmax, &ymin, &ymax);
    ArrayGrid grid;
    GetArrayOffsetCfg(&grid.rows, &grid.columns, &grid.rowOffset, &grid.columnOffset, &grid.offsetCWRow,
                      &grid.offsetCWCol);
    // Changes the four values in place, so that they span the copies of the array too.
    grid.Widen(xmin, xmax, ymin, ymax);
    return HandOut(NewBound(Box{xmin, xmax, ymin, ymax}), pVal);
}

// Walks the drawing order from its end and moves each image to place 0. From A, I1, B, I2, where
// I1 and I2 are images, it makes I2, A, I1, B and then I1, I2, A, B, so the images keep their
// order among themselves.
HRESULT UxMap::AdjustAllImageToBack() {
    if (!contents_.system || !contents_.shapes) return S_OK;
    LONG count = 0;
    contents_.system->get_Count(&count);
    LONG lowest = 0;
    for (LONG index = count - 1; index >= lowest;) {
        LONG id = -1;
        contents_.system->GetID(index, &id);
        com::ComPtr<IUxDbEntity> entity;
        contents_.shapes->FindObject(id, entity.Put());
        if (entity && TypeOf(entity.Get()) == UxDbImageType) {
            contents_.system->RemoveTo(id, 0);
            // Places below `lowest` hold images already moved. Without this bound the walk would
            // meet them again, move them again and never end.
            ++lowest;
            continue;  // the same index now holds the entry that stood before
        }
        --index;
    }
    return S_OK;
}

// Keeps the latest change for get_MapChangeType. The event methods call it before they tell the
// sinks, so a listener that asks during the event gets the change it is being told about.
void UxMap::Deliver(MapChangeType change) { changeType_ = change; }

// Every sink hears every event: a listener that fails must not keep the news from the others.
HRESULT UxMap::FireNewDocument() {
    Deliver(ChangeType_NewDoc);
    com::FireAll<IUxMapEvent>(sinks_, [](IUxMapEvent* sink) { return sink->NewDocument(); });
    return S_OK;
}

HRESULT UxMap::FireOpenDocument(BSTR strFile) {
    Deliver(ChangeType_OpenDoc);
    com::FireAll<IUxMapEvent>(sinks_, [&](IUxMapEvent* sink) { return sink->OpenDocument(strFile); });
    return S_OK;
}

HRESULT UxMap::FireElementEvent(IArrayLong* pElementIds, MapChangeType nEventType) {
    Deliver(nEventType);
    com::FireAll<IUxMapEvent>(sinks_, [&](IUxMapEvent* sink) { return sink->ElementEvent(pElementIds, nEventType); });
    return S_OK;
}

HRESULT UxMap::FireLayerEvent(ISet* pLayerSet, MapChangeType nEventType) {
    Deliver(nEventType);
    com::FireAll<IUxMapEvent>(sinks_, [&](IUxMapEvent* sink) { return sink->LayerEvent(pLayerSet, nEventType); });
    return S_OK;
}

// A change of selection is news, not a change of the document.
HRESULT UxMap::FireMapChanged(MapChangeType nEventType) {
    // While the sinks hear of a new selection, changeType_ still names the last change that was
    // set before it.
    if (nEventType != ChangeType_SelectionChange) Deliver(nEventType);
    com::FireAll<IUxMapEvent>(sinks_, [&](IUxMapEvent* sink) { return sink->MapChanged(nEventType); });
    return S_OK;
}

HRESULT UxMap::get_MapChangeType(MapChangeType* pVal) { return Report(changeType_, pVal); }
HRESULT UxMap::put_MapChangeType(MapChangeType newVal) {
    changeType_ = newVal;
    return S_OK;
}

// Shows the whole table with a margin: the visible box is 1.1 times the table's size around its
// centre. A table 200 wide with its corner at 0 has its centre at 100 and is shown from -10 to
// 210. Without an owner, background or transformation there is nothing to do, which is not an
// error.
HRESULT UxMap::ZoomToTable() {
    if (!owner_) return S_OK;
    com::ComPtr<IBackGround> background;
    com::ComPtr<IDisplayTransformation> transformation;
    owner_->GetBackGround(background.Put());
    owner_->GetDisplayTransformation(transformation.Put());
    if (!background || !transformation) return S_OK;
    LONG width = 0, height = 0;
    double x = 0, y = 0;
    VARIANT_BOOL centred = VARIANT_FALSE;
    background->get_BackWidth(&width);
    background->get_BackHeight(&height);
    background->GetOrignPosition(&x, &y);
    background->get_IsCenterCoordinate(&centred);
    // The origin is either the table's centre or its corner with the smallest x and y; from the
    // corner, half the size leads to the centre.
    const double cx = centred ? x : x + width * 0.5;
    const double cy = centred ? y : y + height * 0.5;
    return transformation->SetVisibleBounds(cx - width * 0.55, cx + width * 0.55, cy - height * 0.55,
                                            cy + height * 0.55);
}

HRESULT UxMap::get_UxAttribute(IExternAttrib** pVal) { return contents_.attributes.CopyTo(pVal); }
HRESULT UxMap::put_UxAttribute(IExternAttrib* newVal) {
    contents_.attributes = com::ComPtr<IExternAttrib>(newVal);
    return S_OK;
}

HRESULT UxMap::GetClipBoardIDCount(LONG* pRes) { return Report(static_cast<LONG>(clipboardIds_.size()), pRes); }

HRESULT UxMap::GetClipBoardID(LONG nIndex, LONG* nRes) {
    // An index out of range gives -1 and no error.
    return Report(IsIndexIn(nIndex, clipboardIds_.size()) ? clipboardIds_[nIndex] : LONG{-1}, nRes);
}

HRESULT UxMap::AddClipBoardID(LONG nID) {
    // Each ID is kept once, in the order of its first addition, so RemoveClipBoardID has at most
    // one entry to erase.
    if (std::find(clipboardIds_.begin(), clipboardIds_.end(), nID) == clipboardIds_.end()) {
        clipboardIds_.push_back(nID);
    }
    return S_OK;
}

// The outcome is told through pRes alone: a bad index removes nothing and still returns S_OK.
// After a removal the later IDs move down by one index.
HRESULT UxMap::RemoveClipBoardIDAt(LONG nIndex, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = ToVariantBool(IsIndexIn(nIndex, clipboardIds_.size()));
    if (*pRes) clipboardIds_.erase(clipboardIds_.begin() + nIndex);
    return S_OK;
}

HRESULT UxMap::RemoveClipBoardID(LONG nID, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    const auto found = std::find(clipboardIds_.begin(), clipboardIds_.end(), nID);
    *pRes = ToVariantBool(found != clipboardIds_.end());
    if (*pRes) clipboardIds_.erase(found);
    return S_OK;
}

HRESULT UxMap::ClearClipBoard() {
    clipboardIds_.clear();
    return S_OK;
}

HRESULT UxMap::AddArrayElement(double xOffset, double yOffset, double fAngle) {
    return com::GuardCall([&] {
        arrayElements_.push_back({xOffset, yOffset, fAngle});
        return S_OK;
    });
}

HRESULT UxMap::get_ArrayElementCount(LONG* pVal) { return Report(static_cast<LONG>(arrayElements_.size()), pVal); }

// Only pRes is required; each of the other outputs may be null. They stay untouched when the index
// is out of range, so test pRes before using them.
HRESULT UxMap::GetArrayElementAt(LONG nIndex, double* xOffset, double* yOffset, double* fAngle, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = ToVariantBool(IsIndexIn(nIndex, arrayElements_.size()));
    if (!*pRes) return S_OK;
    const ArrayElement& element = arrayElements_[nIndex];
    if (xOffset) *xOffset = element.xOffset;
    if (yOffset) *yOffset = element.yOffset;
    if (fAngle) *fAngle = element.angle;
    return S_OK;
}

HRESULT UxMap::DeleteArrayElement(LONG nIndex, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = ToVariantBool(IsIndexIn(nIndex, arrayElements_.size()));
    // Elements after this one move down by one index, so indexes taken earlier no longer fit.
    if (*pRes) arrayElements_.erase(arrayElements_.begin() + nIndex);
    return S_OK;
}

HRESULT UxMap::SetArrayElement(LONG nIndex, double xOffset, double yOffset, double fAngle, VARIANT_BOOL* pRet) {
    if (!pRet) return E_POINTER;
    *pRet = ToVariantBool(IsIndexIn(nIndex, arrayElements_.size()));
    if (*pRet) arrayElements_[nIndex] = {xOffset, yOffset, fAngle};
    return S_OK;
}

// --- record

HRESULT UxMap::WriteEntities(RecordWriter& writer) {
    // Follows the system table, so the entities are stored in drawing order and come back in it. A
    // shape that stands in the shape table alone, such as a member of a group, is not written here
    // but left to its group.
    LONG count = 0;
    contents_.system->get_Count(&count);
    writer.Count(count);
    for (LONG index = 0; writer.Ok() && index < count; ++index) {
        LONG id = -1;
        contents_.system->GetID(index, &id);
        com::ComPtr<IUxDbEntity> entity;
        contents_.shapes->FindObject(id, entity.Put());
        // The count is already in the stream, so an ID without its shape cannot be left out and
        // fails the write.
        if (!entity) return E_UNEXPECTED;
        writer.I4(id);
        HRESULT hr = WriteStoredEntity(writer, entity.Get());
        if (FAILED(hr)) return hr;
        com::ComPtr<IUxLayer> layer;
        entity->get_Layer(layer.Put());
        // An entity names its layer by code only, and ReadEntities looks the code up in the layer
        // table. Without a layer only the absent mark is stored.
        writer.Presence(static_cast<bool>(layer));
        if (layer) {
            LONG code = 0;
            layer->get_LayerCode(&code);
            writer.I4(code);
        }
        writer.End();
    }
    return writer.Result();
}

HRESULT UxMap::Write(IStream* pStream) {
    return com::GuardCall([&] {
        // A map that was shut down has no tables; the write then fails before the stream is
        // touched.
        if (!contents_.system || !contents_.shapes || !contents_.layers) return E_UNEXPECTED;
        RecordWriter writer(pStream);
        const ArraySettings& array = contents_.array;
        // Columns go before rows here, the reverse of the order in SetArrayOffsetCfg. ReadContents
        // must take the values in this same order.
        writer.I4(contents_.nextObjectId).Bstr(contents_.name).I4(array.columns).I4(array.rows);
        writer.R8(array.offsetCol).R8(array.offsetRow).R8(array.offsetCWCol).R8(array.offsetCWRow);
        writer.Flag(array.simpleDrawing);
        const auto layers = contents_.layers.As<IPersistObject>();
        if (!layers) return E_NOINTERFACE;
        writer.Nested([&](IStream* stream) { return layers->Write(stream); });
        HRESULT hr = WriteEntities(writer);
        if (FAILED(hr)) return hr;
        // What follows this mark is optional for the reader: a record that ends before it can
        // still be read.
        writer.MoreBlocks();
        const auto attributes = contents_.attributes.As<IPersistObject>();
        writer.Presence(static_cast<bool>(attributes));
        if (attributes) writer.Nested([&](IStream* stream) { return attributes->Write(stream); });
        return writer.End().Result();
    });
}

HRESULT UxMap::ReadEntities(RecordReader& reader, LONG version) {
    LONG count = 0;
    reader.Count(count, kMinEntityBytes);
    if (!reader.Ok()) return WithRecordContext(reader.Result(), "its entity count");
    const auto shapes = InternalsOf(contents_.shapes.Get());
    const auto system = InternalsOf(contents_.system.Get());
    if (!shapes || !system) return E_UNEXPECTED;
    // The count was checked against the bytes left, so it cannot ask for more than the file holds;
    // tables that grow step by step copy themselves over and over and take fresh pages each time.
    shapes->Reserve(count);
    system->Reserve(count);
    // These three start out as no layer, which fits a first entity without one. For the codes 3,
    // 3, none, 3 the layer table is asked twice: for the first 3 and again for the last.
    com::ComPtr<IUxLayer> layer;
    bool lastHasLayer = false;
    LONG lastCode = 0;
    LONG i = 0, id = 0;
    for (; reader.Ok() && i < count; ++i) {
        id = 0;
        reader.I4(id);
        com::ComPtr<IUxDbEntity> entity;
        // The result is not tested here because a failure is also set in the reader; the check
        // after the closing byte stops the loop before the empty entity is used.
        ReadStoredEntity(reader, version, this, OldTypeCodes::Accepted, &entity);
        bool hasLayer = false;
        LONG code = 0;
        reader.Presence(hasLayer);
        if (hasLayer) reader.I4(code);
        // Each entity closes with a UI1 of its own; the map's record goes on after it.
        BYTE closing = 0;
        reader.UI1(closing);
        // Leaving here skips the increment, so i + 1 in the message below is the number of the
        // failing entity, counted from 1.
        if (!reader.Ok()) break;
        // Members are read inside their group, so a drawing without a group at the top has none.
        if (!groupsRead_ && entity.As<IUxDbGroup>()) groupsRead_ = true;
        // Entities come in runs on one layer: the layer of the previous code is asked for once.
        if (hasLayer != lastHasLayer || (hasLayer && code != lastCode)) {
            layer = nullptr;
            if (hasLayer) contents_.layers->FindLayerByCode(code, layer.Put());
            lastHasLayer = hasLayer;
            lastCode = code;
        }
        entity->put_Layer(layer.Get());
        const HRESULT hr = shapes->AppendWithId(id, entity.Get());
        if (FAILED(hr)) return hr;
        // The entry gets the geometry type whatever the entity is, so the real type has to come
        // from the entity itself, as TypeOf does.
        system->AppendEntry(UxDbGeometryType, id, entity.Get());
    }
    if (!reader.Ok())
        return WithRecordContext(reader.Result(), "entity " + std::to_string(i + 1) + " of " + std::to_string(count) +
                                                      ", ID " + std::to_string(id));
    // The steps below rely on ascending order: equal IDs then stand side by side, and the highest
    // ID is the last.
    shapes->SortById();
    // Two entities under one ID could never be told apart again; later additions take IDs above
    // every ID the file holds. Group members count as much as the entities they belong to.
    LONG held = 0;
    contents_.shapes->get_Count(&held);
    std::vector<LONG> ids(held);
    for (LONG index = 0; index < held; ++index) contents_.shapes->GetID(index, &ids[index]);
    if (std::adjacent_find(ids.begin(), ids.end()) != ids.end()) {
        com::SetErrorDescription("The drawing holds two entities with the same object ID.");
        return STG_E_READFAULT;
    }
    // With the IDs 3, 7 and 12 and a stored next ID of 10, the next one becomes 13; a stored 20
    // would stay.
    if (!ids.empty() && ids.back() >= contents_.nextObjectId) contents_.nextObjectId = ids.back() + 1;
    return S_OK;
}

// Fills this map's contents in place and stops at the first error, so it belongs on a map that can
// be thrown away, as ReadStaged uses it.
HRESULT UxMap::ReadContents(IStream* stream, LONG version, bool* attributesRead) {
    RecordReader reader(stream);
    ArraySettings& array = contents_.array;
    reader.I4(contents_.nextObjectId).Bstr(contents_.name).I4(array.columns).I4(array.rows);
    reader.R8(array.offsetCol).R8(array.offsetRow).R8(array.offsetCWCol).R8(array.offsetCWRow);
    reader.Flag(array.simpleDrawing);
    if (!reader.Ok()) return WithRecordContext(reader.Result(), "its name and array settings");
    const auto layers = contents_.layers.As<IPersistObject>();
    if (!layers) return E_NOINTERFACE;
    // The layers must be complete before ReadEntities runs, since it finds each entity's layer by
    // code.
    reader.Nested([&](IStream* nested) { return layers->Read(nested, version); });
    if (!reader.Ok()) return WithRecordContext(reader.Result(), "the layer table");
    HRESULT hr = ReadEntities(reader, version);
    if (FAILED(hr)) return hr;
    *attributesRead = reader.MoreBlocks();
    // False for a record that ends before the attributes. Adopt then keeps the attributes the
    // receiving map already has, whereas a record that marks them as absent removes them.
    if (*attributesRead) {
        bool present = false;
        reader.Presence(present);
        contents_.attributes = nullptr;
        if (present && reader.Ok()) {
            hr = com::CreateInstance(CLSID_ExternAttrib, &contents_.attributes);
            if (FAILED(hr)) return hr;
            const auto persist = contents_.attributes.As<IPersistObject>();
            reader.Nested([&](IStream* nested) { return persist->Read(nested, version); });
        }
        reader.End();
    }
    return WithRecordContext(reader.Result(), "the drawing's attributes");
}

// The record is read into a map of its own, so that a damaged file leaves the drawing as it was.
HRESULT UxMap::ReadStaged(IStream* stream, LONG version, StagedMap* staged) {
    if (!staged) return E_POINTER;
    return com::GuardCall([&] {
        auto map = com::MakeObject<UxMap>();
        if (!map || !map->contents_.shapes) return E_OUTOFMEMORY;
        StagedMap read;
        // From here on `read` looks after the map: when the read fails, its destructor shuts the
        // map down.
        read.map_ = map;
        const StoredClassCache classes;
        const HRESULT hr = map->ReadContents(stream, version, &read.attributesRead_);
        if (FAILED(hr)) return hr;
        // Swapping hands a map that `staged` may already hold to `read`, whose destructor then
        // shuts it down.
        std::swap(staged->map_, read.map_);
        std::swap(staged->attributesRead_, read.attributesRead_);
        return S_OK;
    });
}

void UxMap::Adopt(StagedMap& staged) {
    if (!staged.map_) return;
    Contents& read = staged.map_->contents_;
    const bool groupsRead = staged.map_->groupsRead_;
    // Chosen before the contents move, while the attributes of both maps are still in their
    // places.
    com::ComPtr<IExternAttrib> attributes = staged.attributesRead_ ? read.attributes : contents_.attributes;
    clipboardIds_.clear();
    // Must come before contents_ is replaced, because it works on the tables held there.
    ReleaseTables();
    contents_ = std::move(read);
    contents_.attributes = std::move(attributes);
    // Leaves no table in the staged map, whose destructor would otherwise clear the owner that the
    // next two lines set.
    read = Contents{};
    SetOwnerOf(contents_.shapes.Get(), this);
    SetOwnerOf(contents_.system.Get(), this);
    // Groups refer to the map whose shape table holds their members.
    LONG count = 0;
    // Without groups the count stays 0 and the walk over the shapes is spared. The shape table
    // also holds the members of groups, so a group inside a group is reached too.
    if (groupsRead) contents_.shapes->get_Count(&count);
    for (LONG index = 0; index < count; ++index) {
        LONG id = -1;
        contents_.shapes->GetID(index, &id);
        com::ComPtr<IUxDbEntity> entity;
        contents_.shapes->FindObject(id, entity.Put());
        if (const auto group = entity.As<IUxDbGroup>()) group->SetRefMap(this);
    }
    // Letting go of the map here keeps ~StagedMap from shutting it down; it has nothing left to
    // release.
    staged.map_ = nullptr;
}

HRESULT UxMap::Read(IStream* pStream, LONG nVersion) {
    return com::GuardCall([&] {
        StagedMap staged;
        const HRESULT hr = ReadStaged(pStream, nVersion, &staged);
        if (SUCCEEDED(hr)) Adopt(staged);
        return hr;
    });
}

// Still holds a map only if Adopt never took it, as after a failed read. Its tables are then shut
// down explicitly instead of being left to the last reference.
StagedMap::~StagedMap() {
    if (map_) map_->ShutDown();
}

HRESULT UxMap::EnumConnectionPoints(IEnumConnectionPoints** ppEnum) {
    return com::EnumConnectionPointsIn(this, {&sinks_}, ppEnum);
}

HRESULT UxMap::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
    return com::FindConnectionPointIn(this, {&sinks_}, riid, ppCP);
}

// Hands out the current number and moves on, so no two calls within one document get the same ID;
// PeekNextObjectId does not use the number up. The counter belongs to Contents, so a new document
// starts it afresh and a read brings its own.
HRESULT UxMap::TakeNextObjectId(LONG* id) {
    if (!id) return E_POINTER;
    *id = contents_.nextObjectId++;
    return S_OK;
}

HRESULT UxMap::PeekNextObjectId(LONG* id) { return Report(contents_.nextObjectId, id); }

HRESULT UxMap::SetOwner(IUxMapOwner* owner) {
    owner_ = owner;
    return S_OK;
}

// Leaves the map alive but empty: GetBound then succeeds without a result, Write fails and
// ZoomToTable does nothing. A second call finds nothing left to release. The event sinks stay
// connected.
HRESULT UxMap::ShutDown() {
    ReleaseTables();
    contents_.attributes = nullptr;
    currentLayer_ = nullptr;
    fullExtent_ = nullptr;
    clipboardIds_.clear();
    arrayElements_.clear();
    owner_ = nullptr;
    return S_OK;
}

}  // namespace ux
