#pragma once
// The barcode kind of entity, reserved but not implemented in this library: users' barcodes are
// entities of the object-extension library. It keeps the entity contract so that any caller that
// obtains one gets defined results: most operations succeed without effect, those that would have
// to produce an object or a type answer E_NOTIMPL, and its record is a single end marker.
#include "core/base/UxModule.h"
#include "core/interfaces/EntityInterfaces.h"
#include "core/interfaces/ObjectContracts.h"

namespace ux {

// Answers neither IPersist nor ITechnicsProp, so no holder can store it by class.
class UxDbBarcode : public UxObject<IUxDbBarcode, IClone, IUxDbEntity, IPersistObject> {
public:
    // IUxDbEntity
    HRESULT get_type(UXDBTYPE* pVal) override;
    HRESULT get_Layer(IUxLayer** pVal) override;
    HRESULT put_Layer(IUxLayer* newVal) override;
    HRESULT get_Geometry(IUxGeEntity2d** pVal) override;
    HRESULT put_Geometry(IUxGeEntity2d* newVal) override;
    HRESULT get_UxAttribute(IExternAttrib** pVal) override;
    HRESULT put_UxAttribute(IExternAttrib* newVal) override;
    HRESULT get_AlignPosition(short* pVal) override;
    HRESULT put_AlignPosition(short newVal) override;
    // The plain values below are neither kept nor reported: a get leaves the caller's variable.
    HRESULT get_LockScale(VARIANT_BOOL* pVal) override;
    HRESULT put_LockScale(VARIANT_BOOL newVal) override;
    HRESULT get_Output(VARIANT_BOOL* pVal) override;
    HRESULT put_Output(VARIANT_BOOL newVal) override;
    HRESULT get_RotateAngle(double* pVal) override;
    HRESULT put_RotateAngle(double newVal) override;
    HRESULT get_IsArray(VARIANT_BOOL* pVal) override;
    HRESULT put_IsArray(VARIANT_BOOL newVal) override;
    HRESULT get_Row(LONG* pVal) override;
    HRESULT put_Row(LONG newVal) override;
    HRESULT get_Column(LONG* pVal) override;
    HRESULT put_Column(LONG newVal) override;
    HRESULT get_RowOffset(double* pVal) override;
    HRESULT put_RowOffset(double newVal) override;
    HRESULT get_ColumnOffset(double* pVal) override;
    HRESULT put_ColumnOffset(double newVal) override;
    HRESULT get_bFill(VARIANT_BOOL* pVal) override;
    HRESULT put_bFill(VARIANT_BOOL newVal) override;
    HRESULT get_FillMode(LONG* pVal) override;
    HRESULT put_FillMode(LONG newVal) override;
    HRESULT Draw(IDisplay* pDisplay, IUxSymbol* pSym, double xOffset, double yOffset) override;
    HRESULT DrawSelected(IDisplay* pDisplay, IUxSymbol* pSymbol, double xOffset, double yOffset) override;
    HRESULT GetBound(IUxGeBound2d** pRes) override;
    HRESULT Move(double xOffset, double yOffset) override;
    HRESULT Rotate(IUxGePoint2d* pPt, double radian) override;
    HRESULT Scale(IUxGePoint2d* pPt, double xScale, double yScale) override;
    HRESULT mirror(IUxGeLineSeg2d* pMirrorLine) override;
    // Not hit and in no rectangle.
    HRESULT HitTest(IUxGePoint2d* pHitPt, double tol, VARIANT_BOOL* pRes) override;
    HRESULT IsIntersectRect(IUxGeBound2d* pBound, VARIANT_BOOL* pRes) override;
    HRESULT Convert2BaseEntity(ISet** pSet) override;
    HRESULT Next(VARIANT nIndex, VARIANT_BOOL* pRes) override;
    HRESULT ShowProperty(IZvApplication* pRefApp) override;
    HRESULT HideProperty() override;
    HRESULT Exit() override;
    // No extent: null.
    HRESULT GetExtension(IUxGeBound2d** pBound) override;
    HRESULT GetArrayBound(IUxGeBound2d** pRes) override;
    HRESULT get_FillAngle(double* pVal) override;
    HRESULT put_FillAngle(double newVal) override;
    HRESULT get_FillGap(double* pVal) override;
    HRESULT put_FillGap(double newVal) override;
    HRESULT get_OutEdge(VARIANT_BOOL* pVal) override;
    HRESULT put_OutEdge(VARIANT_BOOL newVal) override;
    HRESULT get_OffsetCWRow(double* pVal) override;
    HRESULT put_OffsetCWRow(double newVal) override;
    HRESULT get_OffsetCWCol(double* pVal) override;
    HRESULT put_OffsetCWCol(double newVal) override;
    HRESULT Draw2(IDisplay* pDisplay, IUxSymbol* pSym, double xOffset, double yOffset, double fXRotateCenter,
                  double fYRotateCenter, double fAngle) override;

    // IClone: nothing to copy; Clone answers E_NOTIMPL.
    HRESULT Clone(IClone** pRes) override;
    HRESULT Clonefrom(IClone* pClone) override;

    // IPersistObject: the record is one UI1 1; Read takes one stored value of any type.
    HRESULT Write(IStream* pStream) override;
    HRESULT Read(IStream* pStream, LONG nVersion) override;

private:
    short alignPosition_ = 3;
};

}  // namespace ux
