#pragma once
// The contract of everything a drawing holds: the entity interface, the technics data of entities
// whose outline is machined as a path, and the marker interfaces of the core's entity classes.
//
// Entity rotation angles are degrees everywhere, whatever an argument is called. Whoever stores an
// entity (the map, a group) writes its ProgID before the entity's own record and reads it back by
// that ProgID; the record holds only the entity's own data.
#include "core/interfaces/DisplayInterfaces.h"
#include "core/interfaces/ExternAttribInterface.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/com/Variant.h"

struct IUxLayer;
struct IUxMap;
struct IZvApplication;

enum UXDBTYPE : int32_t {
    UxDbGeometryType = 0,
    UxDbImageType = 1,
    UxDbTextType = 2,
    UxDbBarCodeType = 3,
    UxDbCustomType = 4,
    UxDbMultiGeoType = 5,
    UxDbGroupType = 6,
};

struct IUxDbEntity : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUxDbEntity);
    virtual HRESULT get_type(UXDBTYPE* pVal) = 0;
    // Shared with other entities, never copied; put accepts null.
    virtual HRESULT get_Layer(IUxLayer** pVal) = 0;
    virtual HRESULT put_Layer(IUxLayer* newVal) = 0;
    virtual HRESULT get_Geometry(IUxGeEntity2d** pVal) = 0;
    virtual HRESULT put_Geometry(IUxGeEntity2d* newVal) = 0;
    virtual HRESULT get_UxAttribute(IExternAttrib** pVal) = 0;
    virtual HRESULT put_UxAttribute(IExternAttrib* newVal) = 0;
    virtual HRESULT get_AlignPosition(short* pVal) = 0;
    virtual HRESULT put_AlignPosition(short newVal) = 0;
    virtual HRESULT get_LockScale(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_LockScale(VARIANT_BOOL newVal) = 0;
    // FALSE draws the entity with the display's disable symbol.
    virtual HRESULT get_Output(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_Output(VARIANT_BOOL newVal) = 0;
    // Degrees, kept in [-180, 180] by Rotate; put stores the value unchanged.
    virtual HRESULT get_RotateAngle(double* pVal) = 0;
    virtual HRESULT put_RotateAngle(double newVal) = 0;
    // The entity stands for Row x Column copies (ArrayCopyOffset).
    virtual HRESULT get_IsArray(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_IsArray(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_Row(LONG* pVal) = 0;
    virtual HRESULT put_Row(LONG newVal) = 0;
    virtual HRESULT get_Column(LONG* pVal) = 0;
    virtual HRESULT put_Column(LONG newVal) = 0;
    virtual HRESULT get_RowOffset(double* pVal) = 0;
    virtual HRESULT put_RowOffset(double newVal) = 0;
    virtual HRESULT get_ColumnOffset(double* pVal) = 0;
    virtual HRESULT put_ColumnOffset(double newVal) = 0;
    virtual HRESULT get_bFill(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_bFill(VARIANT_BOOL newVal) = 0;
    // 0, 1 or 2; not 0 draws closed outlines filled.
    virtual HRESULT get_FillMode(LONG* pVal) = 0;
    virtual HRESULT put_FillMode(LONG newVal) = 0;
    // Draws the entity and its array copies displaced by the offsets; a null display draws nothing.
    virtual HRESULT Draw(IDisplay* pDisplay, IUxSymbol* pSym, double xOffset, double yOffset) = 0;
    // As Draw, with the layer's selected symbol as the fallback.
    virtual HRESULT DrawSelected(IDisplay* pDisplay, IUxSymbol* pSymbol, double xOffset, double yOffset) = 0;
    // A new bound of the entity itself, without array copies; null when it has no extent.
    virtual HRESULT GetBound(IUxGeBound2d** pRes) = 0;
    virtual HRESULT Move(double xOffset, double yOffset) = 0;
    // The angle is in degrees despite the argument's name.
    virtual HRESULT Rotate(IUxGePoint2d* pPt, double radian) = 0;
    virtual HRESULT Scale(IUxGePoint2d* pPt, double xScale, double yScale) = 0;
    virtual HRESULT mirror(IUxGeLineSeg2d* pMirrorLine) = 0;
    virtual HRESULT HitTest(IUxGePoint2d* pHitPt, double tol, VARIANT_BOOL* pRes) = 0;
    virtual HRESULT IsIntersectRect(IUxGeBound2d* pBound, VARIANT_BOOL* pRes) = 0;
    virtual HRESULT Convert2BaseEntity(ISet** pSet) = 0;
    // Steps a variable content (serial number, time) to its next value.
    virtual HRESULT Next(VARIANT nIndex, VARIANT_BOOL* pRes) = 0;
    virtual HRESULT ShowProperty(IZvApplication* pRefApp) = 0;
    virtual HRESULT HideProperty() = 0;
    // Lets the entity release what it holds before its last reference goes.
    virtual HRESULT Exit() = 0;
    // Everything the entity draws: the array bound, widened by shown lead points.
    virtual HRESULT GetExtension(IUxGeBound2d** pBound) = 0;
    // The entity and all its array copies.
    virtual HRESULT GetArrayBound(IUxGeBound2d** pRes) = 0;
    virtual HRESULT get_FillAngle(double* pVal) = 0;
    virtual HRESULT put_FillAngle(double newVal) = 0;
    virtual HRESULT get_FillGap(double* pVal) = 0;
    virtual HRESULT put_FillGap(double newVal) = 0;
    virtual HRESULT get_OutEdge(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_OutEdge(VARIANT_BOOL newVal) = 0;
    // Shift along x of every odd row, along y of every odd column.
    virtual HRESULT get_OffsetCWRow(double* pVal) = 0;
    virtual HRESULT put_OffsetCWRow(double newVal) = 0;
    virtual HRESULT get_OffsetCWCol(double* pVal) = 0;
    virtual HRESULT put_OffsetCWCol(double newVal) = 0;
    // No caller uses it; the rotation it describes is never applied.
    virtual HRESULT Draw2(IDisplay* pDisplay, IUxSymbol* pSym, double xOffset, double yOffset, double fXRotateCenter,
                          double fYRotateCenter, double fAngle) = 0;

protected:
    ~IUxDbEntity() = default;
};

// Direction and lead points of machining, for entities whose outline is cut as a path.
struct ITechnicsProp : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_ITechnicsProp);
    virtual HRESULT InitTechnicsData() = 0;
    // TRUE machines along the curve's own direction.
    virtual HRESULT get_OutPrintDir(VARIANT_BOOL* bIsAlongLine) = 0;
    virtual HRESULT put_OutPrintDir(VARIANT_BOOL newVal) = 0;
    // Curve parameter of the start point.
    virtual HRESULT get_ImportPointParam(double* pVal) = 0;
    virtual HRESULT put_ImportPointParam(double newVal) = 0;
    virtual HRESULT get_bShowTechnics(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_bShowTechnics(VARIANT_BOOL newVal) = 0;
    // Lead-in point: get hands out a copy, put copies the coordinates.
    virtual HRESULT get_ImportPoint(IUxGePoint2d** pVal) = 0;
    virtual HRESULT put_ImportPoint(IUxGePoint2d* newVal) = 0;
    // Lead-out point, alike.
    virtual HRESULT get_ExportPoint(IUxGePoint2d** pVal) = 0;
    virtual HRESULT put_ExportPoint(IUxGePoint2d* newVal) = 0;

protected:
    ~ITechnicsProp() = default;
};

// Recognises a geometry entity; no operations of its own.
struct IUxDbGraphics : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUxDbGraphics);

protected:
    ~IUxDbGraphics() = default;
};

// Recognises the barcode placeholder; no operations of its own.
struct IUxDbBarcode : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUxDbBarcode);

protected:
    ~IUxDbBarcode() = default;
};

// Other entities of one map bound into a whole: members stay in the map's shape table, by ID.
struct IUxDbGroup : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUxDbGroup);
    virtual HRESULT GetCount(LONG* pCount) = 0;
    // Adds the entity of the map's shape table with that ID; never lists an ID twice.
    virtual HRESULT Add(LONG nID) = 0;
    // Takes the member out of the group and leaves it in no drawing order: like every deleted
    // entity it stays in the shape table, where undo records find it. A command that takes a
    // member out must, in the same undo step, add it to the drawing order or record it deleted,
    // so that undo puts it back. Ungrouping calls no Delete: it appends the members to the drawing
    // order and leaves them in the group, so that undo takes them out again and restores the group.
    virtual HRESULT Delete(IUxDbEntity* pElement) = 0;
    virtual HRESULT GetObject(LONG nIndex, IUxDbEntity** pRet) = 0;
    virtual HRESULT GetID(LONG nIndex, LONG* pVal) = 0;
    // The map whose shape table holds the members; set before Read and Clone.
    virtual HRESULT SetRefMap(IUxMap* pRefMap) = 0;
    virtual HRESULT GetRefMap(IUxMap** pRefMap) = 0;

protected:
    ~IUxDbGroup() = default;
};
