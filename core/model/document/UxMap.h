#pragma once
#include <vector>

#include "core/base/StoredValues.h"
#include "core/base/UxModule.h"
#include "core/interfaces/DocumentInternals.h"
#include "core/interfaces/ObjectContracts.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ConnectionPoints.h"

namespace ux {

class StagedMap;

// The drawing document of one application. Made only by the application object; there is no class
// factory for it.
class UxMap : public UxObject<IUxMap, IPersistObject, IConnectionPointContainer, IUxMapInternals, IUxMapOwnerLink> {
public:
    UxMap();
    ~UxMap();

    // IUxMap
    HRESULT get_ShapeTable(IUxDbObjectTable** pVal) override;
    HRESULT get_SystemTable(ISysObjectTable** pVal) override;
    HRESULT get_LayerTable(ILayerObjectTable** pVal) override;
    HRESULT get_CurrentLayer(IUxLayer** pVal) override;
    HRESULT put_CurrentLayer(IUxLayer* newVal) override;
    HRESULT RecalcFullExtent() override;
    HRESULT GetBound(IUxGeBound2d** pRes) override;
    HRESULT NewDocument(VARIANT_BOOL* pRes) override;
    HRESULT SaveDocument(BSTR strFileName, VARIANT_BOOL* pRes) override;
    HRESULT OpenDocument(BSTR strFileName, VARIANT_BOOL* pRes) override;
    HRESULT get_CurrentDocumentName(BSTR* pVal) override;
    HRESULT put_CurrentDocumentName(BSTR newVal) override;
    HRESULT get_Arraycolumn(LONG* pVal) override;
    HRESULT put_Arraycolumn(LONG newVal) override;
    HRESULT get_ArrayRow(LONG* pVal) override;
    HRESULT put_ArrayRow(LONG newVal) override;
    HRESULT SetArrayOffsetCfg(LONG Rows, LONG Cols, double OffsetRow, double OffsetCol, double OffsetCWRow,
                              double OffsetCWCol) override;
    HRESULT GetArrayOffsetCfg(LONG* Rows, LONG* Cols, double* OffsetRow, double* OffsetCol, double* OffsetCWRow,
                              double* OffsetCWCol) override;
    HRESULT get_IsSimpleDrawArray(VARIANT_BOOL* pVal) override;
    HRESULT put_IsSimpleDrawArray(VARIANT_BOOL newVal) override;
    HRESULT GetArrayBound(IUxGeBound2d** pVal) override;
    HRESULT AdjustAllImageToBack() override;
    HRESULT FireNewDocument() override;
    HRESULT FireOpenDocument(BSTR strFile) override;
    HRESULT FireElementEvent(IArrayLong* pElementIds, MapChangeType nEventType) override;
    HRESULT FireLayerEvent(ISet* pLayerSet, MapChangeType nEventType) override;
    HRESULT FireMapChanged(MapChangeType nEventType) override;
    HRESULT get_MapChangeType(MapChangeType* pVal) override;
    HRESULT put_MapChangeType(MapChangeType newVal) override;
    HRESULT ZoomToTable() override;
    HRESULT get_UxAttribute(IExternAttrib** pVal) override;
    HRESULT put_UxAttribute(IExternAttrib* newVal) override;
    HRESULT GetClipBoardIDCount(LONG* pRes) override;
    HRESULT GetClipBoardID(LONG nIndex, LONG* nRes) override;
    HRESULT AddClipBoardID(LONG nID) override;
    HRESULT RemoveClipBoardIDAt(LONG nIndex, VARIANT_BOOL* pRes) override;
    HRESULT RemoveClipBoardID(LONG nID, VARIANT_BOOL* pRes) override;
    HRESULT ClearClipBoard() override;
    HRESULT AddArrayElement(double xOffset, double yOffset, double fAngle) override;
    HRESULT get_ArrayElementCount(LONG* pVal) override;
    HRESULT GetArrayElementAt(LONG nIndex, double* xOffset, double* yOffset, double* fAngle,
                              VARIANT_BOOL* pRes) override;
    HRESULT DeleteArrayElement(LONG nIndex, VARIANT_BOOL* pRes) override;
    HRESULT SetArrayElement(LONG nIndex, double xOffset, double yOffset, double fAngle, VARIANT_BOOL* pRet) override;

    // IPersistObject
    HRESULT Write(IStream* pStream) override;
    HRESULT Read(IStream* pStream, LONG nVersion) override;

    // IConnectionPointContainer
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override;
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;

    // IUxMapInternals
    HRESULT TakeNextObjectId(LONG* id) override;
    HRESULT PeekNextObjectId(LONG* id) override;

    // IUxMapOwnerLink
    HRESULT SetOwner(IUxMapOwner* owner) override;
    HRESULT ShutDown() override;

    // Read in two steps, for a reader of a larger record (the project file) that changes nothing
    // until all of it has been read: ReadStaged reads the record into `staged` and leaves this map
    // as it is; Adopt then makes it this map's contents, as a successful Read does.
    HRESULT ReadStaged(IStream* stream, LONG version, StagedMap* staged);
    void Adopt(StagedMap& staged);

private:
    struct ArrayElement {
        double xOffset = 0;
        double yOffset = 0;
        double angle = 0;
    };
    // The document-wide array of copies.
    struct ArraySettings {
        LONG columns = 1;
        LONG rows = 1;
        double offsetCol = 0;
        double offsetRow = 0;
        double offsetCWCol = 0;
        double offsetCWRow = 0;
        VARIANT_BOOL simpleDrawing = VARIANT_FALSE;
    };
    // What a project file replaces.
    struct Contents {
        LONG nextObjectId = 0;
        com::Bstr name;
        ArraySettings array;
        com::ComPtr<IUxDbObjectTable> shapes;
        com::ComPtr<ISysObjectTable> system;
        com::ComPtr<ILayerObjectTable> layers;
        com::ComPtr<IExternAttrib> attributes;
    };

    // New empty tables owned by this map.
    HRESULT MakeTables(Contents* contents);
    void ReleaseTables();
    // Reads the record into this map, a staging map of a reader.
    HRESULT ReadContents(IStream* stream, LONG version, bool* attributesRead);
    HRESULT ReadEntities(RecordReader& reader, LONG version);
    HRESULT WriteEntities(RecordWriter& writer);
    void Deliver(MapChangeType change);

    com::SinkList sinks_;
    std::vector<ArrayElement> arrayElements_;
    MapChangeType changeType_ = ChangeType_No;
    Contents contents_;
    std::vector<LONG> clipboardIds_;
    com::ComPtr<IUxLayer> currentLayer_;
    com::ComPtr<IUxGeBound2d> fullExtent_;
    IUxMapOwner* owner_ = nullptr;
    // A staging map whose read met a group, which refers to the map that holds its members: only
    // then does the map that adopts the read walk its entities to point the groups at itself.
    bool groupsRead_ = false;
};

// A map record read by UxMap::ReadStaged and not adopted yet; what is never adopted is shut down.
class StagedMap {
public:
    StagedMap() = default;
    ~StagedMap();
    StagedMap(const StagedMap&) = delete;
    StagedMap& operator=(const StagedMap&) = delete;

private:
    friend class UxMap;
    com::ComPtr<UxMap> map_;
    bool attributesRead_ = false;
};

}  // namespace ux
