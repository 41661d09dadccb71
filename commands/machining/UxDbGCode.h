/*
 * Holds a tool path as owned copies of curves and answers the drawing program's entity calls from
 * them. Add, Clear and Read change the list and mark the cached box stale; GetBound, GetExtension
 * and GetArrayBound bring it up to date before they answer, while HitTest uses it only if it is
 * already valid. The three draw calls end in one private method that picks the symbol. Many entity
 * calls do nothing and return S_OK, so success from them does not mean that a value was delivered.
 */
#pragma once
// The G-code path entity: a machine tool path read from an NC file, as an ordered list of 3-D
// curves with clockwise flags and one feed speed. It draws, bounds and hit-tests itself in the XY
// plane and stores its curves in its own record; it takes no part in rotation, scaling or
// mirroring and carries no attributes.
//
// The XY bound is cached: HasModify is TRUE while the cache is stale, and Move shifts a valid
// cache instead of dropping it.
#include <vector>

#include "commands/base/library/GCodeInterface.h"
#include "commands/machining/GCodeCurves.h"
#include "commands/machining/UxDbEntityBase.h"
#include "core/interfaces/LayerInterfaces.h"
#include "core/interfaces/PointInterfaces.h"

namespace ux {
// Declared here only, so that users of this header need not include the record classes; ReadItems
// takes it by reference.
class RecordReader;
}

namespace kestrix {

// One step of the path. The curve is owned by the item and is not null in the entity's list: Add
// refuses a null copy and ReadItems skips a null curve.
struct GCodeItem {
    ge::Curve3dPtr curve;
    VARIANT_BOOL clockwise = VARIANT_FALSE;
};

class UxDbGCode final : public UxDbEntityBase<IUxDbGCode> {
public:
    HRESULT FinalConstruct();

    // IUxDbGCode
    HRESULT Add(const ge::Curve3d* pAcCurve3d, VARIANT_BOOL bIsClockWise) override;
    // Also the whole work of Exit, so an entity that was exited has no curves left but keeps its
    // speed and layer.
    HRESULT Clear() override;
    HRESULT GetCount(LONG* pVal) override;
    HRESULT get_Speed(double* pVal) override { return GetPlain(speed_, pVal); }
    // Takes any value, without a range check, and leaves the cached box valid because speed does
    // not affect it.
    HRESULT put_Speed(double newVal) override { return PutPlain(speed_, newVal); }
    HRESULT GetCurve(LONG nIndex, const ge::Curve3d** pCurve, VARIANT_BOOL* bIsClockWise, VARIANT_BOOL* pVal) override;
    HRESULT get_HasModify(VARIANT_BOOL* pVal) override { return GetPlain(hasModify_, pVal); }
    // The value is taken at its word. TRUE forces a recomputation at the next GetBound; FALSE
    // makes GetBound and HitTest use the box as it stands, so put FALSE only when the box matches
    // the curves.
    HRESULT put_HasModify(VARIANT_BOOL newVal) override { return PutPlain(hasModify_, newVal); }

    // IClone
    HRESULT Clone(IClone** pRes) override;
    // Copies nothing, although it reports success; use Clone to get a copy.
    HRESULT Clonefrom(IClone*) override { return S_OK; }

    // IUxDbEntity: the properties a G-code path has no use for leave their out-values alone and
    // ignore what is put.
    HRESULT get_type(UXDBTYPE* pVal) override { return GetPlain(UxDbCustomType, pVal); }
    HRESULT get_Layer(IUxLayer** pVal) override;
    HRESULT put_Layer(IUxLayer* newVal) override;
    HRESULT get_Geometry(IUxGeEntity2d** pVal) override;
    // The geometry put is ignored, so get_Geometry keeps answering with the point made in
    // FinalConstruct.
    HRESULT put_Geometry(IUxGeEntity2d*) override { return S_OK; }
    HRESULT get_UxAttribute(IExternAttrib** pVal) override;
    HRESULT put_UxAttribute(IExternAttrib*) override { return S_OK; }
    HRESULT get_AlignPosition(short*) override { return S_OK; }
    HRESULT put_AlignPosition(short) override { return S_OK; }
    HRESULT get_LockScale(VARIANT_BOOL*) override { return S_OK; }
    HRESULT put_LockScale(VARIANT_BOOL) override { return S_OK; }
    HRESULT get_Output(VARIANT_BOOL*) override { return S_OK; }
    HRESULT put_Output(VARIANT_BOOL) override { return S_OK; }
    HRESULT get_RotateAngle(double*) override { return S_OK; }
    HRESULT put_RotateAngle(double) override { return S_OK; }
    HRESULT get_IsArray(VARIANT_BOOL*) override { return S_OK; }
    HRESULT put_IsArray(VARIANT_BOOL) override { return S_OK; }
    HRESULT get_Row(LONG*) override { return S_OK; }
    HRESULT put_Row(LONG) override { return S_OK; }
    HRESULT get_Column(LONG*) override { return S_OK; }
    HRESULT put_Column(LONG) override { return S_OK; }
    HRESULT get_RowOffset(double*) override { return S_OK; }
    HRESULT put_RowOffset(double) override { return S_OK; }
    HRESULT get_ColumnOffset(double*) override { return S_OK; }
    HRESULT put_ColumnOffset(double) override { return S_OK; }
    HRESULT get_bFill(VARIANT_BOOL*) override { return S_OK; }
    HRESULT put_bFill(VARIANT_BOOL) override { return S_OK; }
    HRESULT get_FillMode(LONG*) override { return S_OK; }
    HRESULT put_FillMode(LONG) override { return S_OK; }
    HRESULT Draw(IDisplay* pDisplay, IUxSymbol* pSym, double xOffset, double yOffset) override;
    HRESULT DrawSelected(IDisplay* pDisplay, IUxSymbol* pSymbol, double xOffset, double yOffset) override;
    HRESULT GetBound(IUxGeBound2d** pRes) override;
    HRESULT Move(double xOffset, double yOffset) override;
    HRESULT Rotate(IUxGePoint2d*, double) override { return S_OK; }
    HRESULT Scale(IUxGePoint2d*, double, double) override { return S_OK; }
    HRESULT mirror(IUxGeLineSeg2d*) override { return S_OK; }
    HRESULT HitTest(IUxGePoint2d* pHitPt, double tol, VARIANT_BOOL* pRes) override;
    HRESULT IsIntersectRect(IUxGeBound2d* pBound, VARIANT_BOOL* pRes) override;
    // Only checks the pointer; the set it points to is left as it was.
    HRESULT Convert2BaseEntity(ISet** pSet) override { return pSet ? S_OK : E_POINTER; }
    HRESULT Next(VARIANT, VARIANT_BOOL*) override { return S_OK; }
    HRESULT ShowProperty(IZvApplication*) override { return S_OK; }
    HRESULT HideProperty() override { return S_OK; }
    HRESULT Exit() override { return Clear(); }
    HRESULT GetExtension(IUxGeBound2d** pBound) override { return GetBound(pBound); }
    // An entity that ignores rows and columns has an array box equal to its own box.
    HRESULT GetArrayBound(IUxGeBound2d** pRes) override { return GetBound(pRes); }
    HRESULT get_FillAngle(double*) override { return S_OK; }
    HRESULT put_FillAngle(double) override { return S_OK; }
    HRESULT get_FillGap(double*) override { return S_OK; }
    HRESULT put_FillGap(double) override { return S_OK; }
    HRESULT get_OutEdge(VARIANT_BOOL*) override { return S_OK; }
    HRESULT put_OutEdge(VARIANT_BOOL) override { return S_OK; }
    HRESULT get_OffsetCWRow(double*) override { return S_OK; }
    HRESULT put_OffsetCWRow(double) override { return S_OK; }
    HRESULT get_OffsetCWCol(double*) override { return S_OK; }
    HRESULT put_OffsetCWCol(double) override { return S_OK; }
    HRESULT Draw2(IDisplay* pDisplay, IUxSymbol* pSym, double xOffset, double yOffset, double, double, double) override;

    // IPersistObject
    HRESULT Write(IStream* pStream) override;
    // The version is not looked at. A failed read leaves the path empty but keeps the earlier
    // speed.
    HRESULT Read(IStream* pStream, LONG nVersion) override;

    // IPersist
    HRESULT GetClassID(CLSID* pClassID) override { return GetPlain(CLSID_UxDbGCode, pClassID); }

private:
    // Picks between the layer's normal and selection symbol when the caller brings none.
    enum class SymbolChoice { Normal, Selected };
    HRESULT DrawWith(IDisplay* display, IUxSymbol* symbol, double xOffset, double yOffset, SymbolChoice choice);
    void RecomputeBound();
    // Static and filling a separate list, so that a damaged record cannot leave half of its items
    // in the entity.
    static void ReadItems(ux::RecordReader& reader, std::vector<GCodeItem>* items);

    // May be null; drawing then depends on the symbol the caller passes.
    com::ComPtr<IUxLayer> layer_;
    com::ComPtr<IUxGeEntity2d> referencePoint_;
    // TRUE from the start, because bound_ has not been computed yet. It guards bound_: code that
    // changes a curve must either set it or adjust the box, as Move does.
    VARIANT_BOOL hasModify_ = VARIANT_TRUE;
    double speed_ = 1.0;
    std::vector<GCodeItem> items_;
    // Meaningful only while hasModify_ is FALSE.
    PathBox bound_;
};

}  // namespace kestrix
