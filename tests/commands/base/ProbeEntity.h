/*
 * Nearly the whole entity interface is passed straight to a real core object, so layer, geometry,
 * array and fill settings made through a probe live in that object and its answers come back
 * unchanged. The type query and the hide request are answered locally from two public fields,
 * which a test can set or read directly. The derived class joins a second interface to the same
 * object through the template's parameter pack and answers it from a set filled in its
 * constructor.
 */
#pragma once
// Entities for the helper tests: a probe that behaves as the core's geometry entity it wraps while
// counting the property pages it was asked to hide, and its machine-engrave twin, which also
// answers IUxDbMachineEngrave with a technics path of a chosen length.
#include "commands/base/library/MachineEngraveInterface.h"
#include "core/Ux.h"
#include "platform/com/Object.h"
#include "tests/core/CoreTestSupport.h"

namespace kestrix_test {

// The pack adds further interfaces to the COM object. A class that names one here has to implement
// its methods itself, as EngraveProbe does; with an empty pack the probe offers the plain entity
// interface.
template <class... More>
class ProbeEntityOf : public com::Object<com::NoModule, IUxDbEntity, More...> {
public:
    // The wrapped entity is created by class id together with the probe, so a test needs no
    // separate setup before using the forwarded methods.
    ProbeEntityOf() : inner_(core_test::Make<IUxDbEntity>(CLSID_UxDbGraphics)) {}

    // Public so that a test can make the probe report another type. Changing it affects get_type
    // alone; the wrapped entity keeps its own type.
    UXDBTYPE kind = UxDbGeometryType;
    // Number of HideProperty calls since construction. Nothing here resets it, so a test that
    // reuses a probe has to compare against the earlier value or clear it.
    int hidden = 0;

    // Answered from `kind` and not from the wrapped entity, so code that branches on the type can
    // be led down either path with the same geometry behind it.
    HRESULT get_type(UXDBTYPE* pVal) override {
        if (!pVal) return E_POINTER;
        *pVal = kind;
        return S_OK;
    }
    // The call stops here: it is counted and reported as a success, and the wrapped entity does
    // not see it.
    HRESULT HideProperty() override {
        ++hidden;
        return S_OK;
    }
    // From here on, arguments and result codes pass through untouched. Null checks are therefore
    // those of the wrapped entity, and an interface pointer it hands out goes directly to the
    // caller, without a reference taken or dropped in between.
    HRESULT get_Layer(IUxLayer** pVal) override { return inner_->get_Layer(pVal); }
    HRESULT put_Layer(IUxLayer* newVal) override { return inner_->put_Layer(newVal); }
    HRESULT get_Geometry(IUxGeEntity2d** pVal) override { return inner_->get_Geometry(pVal); }
    HRESULT put_Geometry(IUxGeEntity2d* newVal) override { return inner_->put_Geometry(newVal); }
    HRESULT get_UxAttribute(IExternAttrib** pVal) override { return inner_->get_UxAttribute(pVal); }
    HRESULT put_UxAttribute(IExternAttrib* newVal) override { return inner_->put_UxAttribute(newVal); }
    HRESULT get_AlignPosition(short* pVal) override { return inner_->get_AlignPosition(pVal); }
    HRESULT put_AlignPosition(short newVal) override { return inner_->put_AlignPosition(newVal); }
    HRESULT get_LockScale(VARIANT_BOOL* pVal) override { return inner_->get_LockScale(pVal); }
    HRESULT put_LockScale(VARIANT_BOOL newVal) override { return inner_->put_LockScale(newVal); }
    HRESULT get_Output(VARIANT_BOOL* pVal) override { return inner_->get_Output(pVal); }
    HRESULT put_Output(VARIANT_BOOL newVal) override { return inner_->put_Output(newVal); }
    HRESULT get_RotateAngle(double* pVal) override { return inner_->get_RotateAngle(pVal); }
    HRESULT put_RotateAngle(double newVal) override { return inner_->put_RotateAngle(newVal); }
    HRESULT get_IsArray(VARIANT_BOOL* pVal) override { return inner_->get_IsArray(pVal); }
    HRESULT put_IsArray(VARIANT_BOOL newVal) override { return inner_->put_IsArray(newVal); }
    HRESULT get_Row(LONG* pVal) override { return inner_->get_Row(pVal); }
    HRESULT put_Row(LONG newVal) override { return inner_->put_Row(newVal); }
    HRESULT get_Column(LONG* pVal) override { return inner_->get_Column(pVal); }
    HRESULT put_Column(LONG newVal) override { return inner_->put_Column(newVal); }
    HRESULT get_RowOffset(double* pVal) override { return inner_->get_RowOffset(pVal); }
    HRESULT put_RowOffset(double newVal) override { return inner_->put_RowOffset(newVal); }
    HRESULT get_ColumnOffset(double* pVal) override { return inner_->get_ColumnOffset(pVal); }
    HRESULT put_ColumnOffset(double newVal) override { return inner_->put_ColumnOffset(newVal); }
    HRESULT get_bFill(VARIANT_BOOL* pVal) override { return inner_->get_bFill(pVal); }
    HRESULT put_bFill(VARIANT_BOOL newVal) override { return inner_->put_bFill(newVal); }
    HRESULT get_FillMode(LONG* pVal) override { return inner_->get_FillMode(pVal); }
    HRESULT put_FillMode(LONG newVal) override { return inner_->put_FillMode(newVal); }
    // The wrapped entity does the drawing with its own geometry and settings, so `kind` has no
    // influence on the forwarding.
    HRESULT Draw(IDisplay* pDisplay, IUxSymbol* pSym, double xOffset, double yOffset) override {
        return inner_->Draw(pDisplay, pSym, xOffset, yOffset);
    }
    HRESULT DrawSelected(IDisplay* pDisplay, IUxSymbol* pSymbol, double xOffset, double yOffset) override {
        return inner_->DrawSelected(pDisplay, pSymbol, xOffset, yOffset);
    }
    HRESULT GetBound(IUxGeBound2d** pRes) override { return inner_->GetBound(pRes); }
    HRESULT Move(double xOffset, double yOffset) override { return inner_->Move(xOffset, yOffset); }
    HRESULT Rotate(IUxGePoint2d* pPt, double radian) override { return inner_->Rotate(pPt, radian); }
    HRESULT Scale(IUxGePoint2d* pPt, double xScale, double yScale) override {
        return inner_->Scale(pPt, xScale, yScale);
    }
    HRESULT mirror(IUxGeLineSeg2d* pMirrorLine) override { return inner_->mirror(pMirrorLine); }
    HRESULT HitTest(IUxGePoint2d* pHitPt, double tol, VARIANT_BOOL* pRes) override {
        return inner_->HitTest(pHitPt, tol, pRes);
    }
    HRESULT IsIntersectRect(IUxGeBound2d* pBound, VARIANT_BOOL* pRes) override {
        return inner_->IsIntersectRect(pBound, pRes);
    }
    HRESULT Convert2BaseEntity(ISet** pSet) override { return inner_->Convert2BaseEntity(pSet); }
    HRESULT Next(VARIANT nIndex, VARIANT_BOOL* pRes) override { return inner_->Next(nIndex, pRes); }
    // Unlike HideProperty, this request does reach the wrapped entity, and it is not counted.
    HRESULT ShowProperty(IZvApplication* pRefApp) override { return inner_->ShowProperty(pRefApp); }
    HRESULT Exit() override { return inner_->Exit(); }
    HRESULT GetExtension(IUxGeBound2d** pBound) override { return inner_->GetExtension(pBound); }
    HRESULT GetArrayBound(IUxGeBound2d** pRes) override { return inner_->GetArrayBound(pRes); }
    HRESULT get_FillAngle(double* pVal) override { return inner_->get_FillAngle(pVal); }
    HRESULT put_FillAngle(double newVal) override { return inner_->put_FillAngle(newVal); }
    HRESULT get_FillGap(double* pVal) override { return inner_->get_FillGap(pVal); }
    HRESULT put_FillGap(double newVal) override { return inner_->put_FillGap(newVal); }
    HRESULT get_OutEdge(VARIANT_BOOL* pVal) override { return inner_->get_OutEdge(pVal); }
    HRESULT put_OutEdge(VARIANT_BOOL newVal) override { return inner_->put_OutEdge(newVal); }
    HRESULT get_OffsetCWRow(double* pVal) override { return inner_->get_OffsetCWRow(pVal); }
    HRESULT put_OffsetCWRow(double newVal) override { return inner_->put_OffsetCWRow(newVal); }
    HRESULT get_OffsetCWCol(double* pVal) override { return inner_->get_OffsetCWCol(pVal); }
    HRESULT put_OffsetCWCol(double newVal) override { return inner_->put_OffsetCWCol(newVal); }
    HRESULT Draw2(IDisplay* pDisplay, IUxSymbol* pSym, double xOffset, double yOffset, double fXRotateCenter,
                  double fYRotateCenter, double fAngle) override {
        return inner_->Draw2(pDisplay, pSym, xOffset, yOffset, fXRotateCenter, fYRotateCenter, fAngle);
    }

protected:
    // Keeps the wrapped entity alive as long as the probe. The forwarding methods use it without a
    // check, so it must stay set after construction; it is protected so that derived probes can
    // reach it too.
    com::ComPtr<IUxDbEntity> inner_;
};

using ProbeEntity = ProbeEntityOf<>;

// Adds the engrave interface to the probe. Its path is a set independent of the wrapped geometry,
// so the number of path members can be chosen without building matching curves.
class EngraveProbe : public ProbeEntityOf<IUxDbMachineEngrave> {
public:
    // The number of curves in the entity's technics path.
    explicit EngraveProbe(int pathCurves = 0) : path_(core_test::Make<ISet>(CLSID_Set)) {
        // Replaces the geometry type that the base class starts with, so get_type reports a custom
        // entity.
        kind = UxDbCustomType;
        // The members are points standing in for curves, since only their number is chosen here: 3
        // gives (0,0), (1,1) and (2,2), and the default of 0 leaves the set empty. The temporary
        // smart pointer lets go at the end of the statement, so a point lives on through the
        // reference held by the set.
        for (int i = 0; i < pathCurves; ++i) path_->Add(core_test::MakePoint(i, i).Get());
    }

    // QueryInterface adds a reference that the caller must release. Repeated calls hand out the
    // same set, so a member added through one result shows up in the next.
    HRESULT GetTechnicGeometrySet(IDispatch** pVal) override {
        if (!pVal) return E_POINTER;
        return path_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(pVal));
    }

private:
    // Created in the constructor even for a path of no curves, so the getter returns an empty set
    // in that case and not a null pointer.
    com::ComPtr<ISet> path_;
};

}  // namespace kestrix_test
