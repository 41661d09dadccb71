#pragma once
// The drawing document: its two object tables, its layers and its events.
//
// The shape table is the registry by object ID; the system table holds the entities that are
// drawn and stored on their own, in drawing order, which is also the machining order. Group
// members are in the shape table only. The map fires no event by itself: whoever changes the
// document calls the Fire methods afterwards.
#include "core/interfaces/EntityInterfaces.h"
#include "core/interfaces/LayerInterfaces.h"

enum MapChangeType : int32_t {
    ChangeType_No = 0,
    ChangeType_NewGeo = 1,
    ChangeType_ModifyGeo = 2,
    ChangeType_MoveGeo = 3,
    ChangeType_DeleteGeo = 4,
    ChangeType_ChangeGeoLayer = 5,
    ChangeType_ModifyGeoProp = 6,
    ChangeType_NewLayer = 7,
    ChangeType_ModifyLayer = 8,
    ChangeType_DeleteLayer = 9,
    ChangeType_NewDoc = 10,
    ChangeType_OpenDoc = 11,
    ChangeType_MapModify = 12,
    ChangeType_TechnicsStopPoint = 13,
    ChangeType_MapArray = 14,
    ChangeType_MapProp = 15,
    ChangeType_SelectionChange = 16,
};

struct ISysObjectTable;

struct IUxDbObjectTable : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUxDbObjectTable);
    // Gives the entity the next ID of the map's counter and appends it to the system table too.
    virtual HRESULT Add(IUxDbEntity* pUxDb, LONG* nObjectId) = 0;
    // Also removes the ID from the system table.
    virtual HRESULT Remove(LONG nObjectId) = 0;
    virtual HRESULT get_Count(LONG* pVal) = 0;
    virtual HRESULT FindObject(LONG nObjectId, IUxDbEntity** pRes) = 0;
    // -1 outside the table.
    virtual HRESULT GetID(LONG nIndex, LONG* nObjectId) = 0;
    virtual HRESULT Clear() = 0;
    virtual HRESULT GetBound(double* XMin, double* XMax, double* YMin, double* YMax, VARIANT_BOOL* pRes) = 0;
    virtual HRESULT get_Layer(IUxLayer** pVal) = 0;
    virtual HRESULT put_Layer(IUxLayer* newVal) = 0;
    // By object identity; -1 when absent.
    virtual HRESULT FindId(IUxDbEntity* pRes, LONG* pId) = 0;

protected:
    ~IUxDbObjectTable() = default;
};

struct ISysObjectTable : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_ISysObjectTable);
    // Appends the shape table's entity with that ID; the result code is the ID, or -1 on failure.
    virtual HRESULT Add(LONG nOID, LONG nType, LONG* pRes) = 0;
    // Removes the last entry with the ID; the shape table keeps it.
    virtual HRESULT Remove(LONG nID) = 0;
    virtual HRESULT get_Count(LONG* pVal) = 0;
    virtual HRESULT GetID(LONG nIndex, LONG* pRes) = 0;
    virtual HRESULT Clear() = 0;
    // The drawing's extent: array bounds of entities on feature layers or on none.
    virtual HRESULT GetBound(double* XMin, double* XMax, double* YMin, double* YMax, VARIANT_BOOL* pRes) = 0;
    // Moves an entry to a new index (clamped into the table).
    virtual HRESULT RemoveTo(LONG ObjectID, LONG nNewIndex) = 0;
    virtual HRESULT GetObject(LONG nID, IUxDbEntity** pRes) = 0;

protected:
    ~ISysObjectTable() = default;
};

// Called through its own slots, in this order.
struct IUxMapEvent : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUxMapEvent);
    virtual HRESULT NewDocument() = 0;
    virtual HRESULT OpenDocument(BSTR strFile) = 0;
    virtual HRESULT MapChanged(MapChangeType nEventType) = 0;
    virtual HRESULT ElementEvent(IArrayLong* pElementIds, MapChangeType nEventType) = 0;
    virtual HRESULT LayerEvent(ISet* pLayerSet, MapChangeType nEventType) = 0;

protected:
    ~IUxMapEvent() = default;
};

struct IUxMap : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUxMap);
    virtual HRESULT get_ShapeTable(IUxDbObjectTable** pVal) = 0;
    virtual HRESULT get_SystemTable(ISysObjectTable** pVal) = 0;
    virtual HRESULT get_LayerTable(ILayerObjectTable** pVal) = 0;
    virtual HRESULT get_CurrentLayer(IUxLayer** pVal) = 0;
    virtual HRESULT put_CurrentLayer(IUxLayer* newVal) = 0;
    virtual HRESULT RecalcFullExtent() = 0;
    // Null when the drawing has no extent.
    virtual HRESULT GetBound(IUxGeBound2d** pRes) = 0;
    virtual HRESULT NewDocument(VARIANT_BOOL* pRes) = 0;
    // Project files are written and read by the application; these do nothing.
    virtual HRESULT SaveDocument(BSTR strFileName, VARIANT_BOOL* pRes) = 0;
    virtual HRESULT OpenDocument(BSTR strFileName, VARIANT_BOOL* pRes) = 0;
    virtual HRESULT get_CurrentDocumentName(BSTR* pVal) = 0;
    virtual HRESULT put_CurrentDocumentName(BSTR newVal) = 0;
    // The document-wide array of copies; counts below 1 are reported and stored as 1.
    virtual HRESULT get_Arraycolumn(LONG* pVal) = 0;
    virtual HRESULT put_Arraycolumn(LONG newVal) = 0;
    virtual HRESULT get_ArrayRow(LONG* pVal) = 0;
    virtual HRESULT put_ArrayRow(LONG newVal) = 0;
    virtual HRESULT SetArrayOffsetCfg(LONG Rows, LONG Cols, double OffsetRow, double OffsetCol, double OffsetCWRow,
                                      double OffsetCWCol) = 0;
    virtual HRESULT GetArrayOffsetCfg(LONG* Rows, LONG* Cols, double* OffsetRow, double* OffsetCol, double* OffsetCWRow,
                                      double* OffsetCWCol) = 0;
    virtual HRESULT get_IsSimpleDrawArray(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_IsSimpleDrawArray(VARIANT_BOOL newVal) = 0;
    virtual HRESULT GetArrayBound(IUxGeBound2d** pVal) = 0;
    // Images first in the drawing order, each group in its former order.
    virtual HRESULT AdjustAllImageToBack() = 0;
    virtual HRESULT FireNewDocument() = 0;
    virtual HRESULT FireOpenDocument(BSTR strFile) = 0;
    virtual HRESULT FireElementEvent(IArrayLong* pElementIds, MapChangeType nEventType) = 0;
    virtual HRESULT FireLayerEvent(ISet* pLayerSet, MapChangeType nEventType) = 0;
    virtual HRESULT FireMapChanged(MapChangeType nEventType) = 0;
    virtual HRESULT get_MapChangeType(MapChangeType* pVal) = 0;
    virtual HRESULT put_MapChangeType(MapChangeType newVal) = 0;
    // Fits the view to the work table with a margin of 5 % on each side.
    virtual HRESULT ZoomToTable() = 0;
    virtual HRESULT get_UxAttribute(IExternAttrib** pVal) = 0;
    virtual HRESULT put_UxAttribute(IExternAttrib* newVal) = 0;
    virtual HRESULT GetClipBoardIDCount(LONG* pRes) = 0;
    virtual HRESULT GetClipBoardID(LONG nIndex, LONG* nRes) = 0;
    virtual HRESULT AddClipBoardID(LONG nID) = 0;
    virtual HRESULT RemoveClipBoardIDAt(LONG nIndex, VARIANT_BOOL* pRes) = 0;
    virtual HRESULT RemoveClipBoardID(LONG nID, VARIANT_BOOL* pRes) = 0;
    virtual HRESULT ClearClipBoard() = 0;
    virtual HRESULT AddArrayElement(double xOffset, double yOffset, double fAngle) = 0;
    virtual HRESULT get_ArrayElementCount(LONG* pVal) = 0;
    virtual HRESULT GetArrayElementAt(LONG nIndex, double* xOffset, double* yOffset, double* fAngle,
                                      VARIANT_BOOL* pRes) = 0;
    virtual HRESULT DeleteArrayElement(LONG nIndex, VARIANT_BOOL* pRes) = 0;
    virtual HRESULT SetArrayElement(LONG nIndex, double xOffset, double yOffset, double fAngle, VARIANT_BOOL* pRet) = 0;

protected:
    ~IUxMap() = default;
};
