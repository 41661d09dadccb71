/*
 * Wraps a real core curve and passes calls through to it, apart from two failures that a test can
 * switch on. Two pointers reach the wrapped object, one through its curve interface and one
 * through its Bezier interface. The split by parameter and SetPoint look at the public fields
 * before they forward, so a test sets those fields on the object before the tool under test uses
 * it. Clone wraps a copy of the inner curve and hands the fields on, which keeps the failures
 * alive in a tool that works on a copy.
 */
#pragma once
// A stand-in for the core's Bezier chain that fails where the core would not, to show that the node
// tool leaves the drawing as it was when a core call fails on the way.
#include "core/interfaces/ObjectContracts.h"
#include "platform/com/Object.h"
#include "tests/commands/base/CoreCurves.h"

namespace kestrix_test {

// A Bezier chain of the core that can be made to fail as the core's would not: its split at a
// parameter gives nothing, or a SetPoint call after a number of them fails. Its clones fail alike.
class FakeBezier : public com::Object<com::NoModule, IUxGeCurve2d, IUxGeBezier, IClone> {
public:
    explicit FakeBezier(const Points& points) : FakeBezier(Bezier(points)) {}
    // The Bezier pointer is queried from curve_, not from the parameter, because the parameter has
    // already been moved from and is empty by then.
    explicit FakeBezier(Curve curve) : curve_(std::move(curve)), chain_(curve_.As<IUxGeBezier>()) {}

    // Read at each split by parameter; SplitCurveByLength takes no notice of it.
    bool splitGivesNothing = false;
    // SetPoint calls that succeed before the rest fail; negative for no failure.
    int setPointsBeforeFailure = -1;

    // The failing case reports S_OK together with a null set, so a caller that checks only the
    // HRESULT would go on to use a null pointer. The out pointer is cleared explicitly and so does
    // not keep what the caller had in it.
    HRESULT SplitCurveByParamOfPoint(double param, ISet** pRetCurves) override {
        if (!splitGivesNothing) return curve_->SplitCurveByParamOfPoint(param, pRetCurves);
        *pRetCurves = nullptr;
        return S_OK;
    }
    // Counts down to zero and stays there. Starting from 2, the first two calls lower it to 1 and
    // 0 and reach the chain, while the third and later ones return E_FAIL without touching the
    // chain. With -1 neither test applies and the call is simply forwarded.
    HRESULT SetPoint(LONG nIndex, IUxGePoint2d* pPt) override {
        // Zero is tested before the decrement; the other way round a count of 1 would fail on its
        // first call instead of its second.
        if (setPointsBeforeFailure == 0) return E_FAIL;
        if (setPointsBeforeFailure > 0) --setPointsBeforeFailure;
        return chain_->SetPoint(nIndex, pPt);
    }
    // The copy gets the count that is left, not the one first set: after a start of 3 and one
    // SetPoint, the clone begins at 2. From then on both objects count for themselves, and
    // changing the fields of one no longer affects the other.
    HRESULT Clone(IClone** pRes) override {
        com::ComPtr<IClone> inner;
        const HRESULT hr = curve_.As<IClone>()->Clone(inner.Put());
        // Leaves before inner is used, and pRes is not written in that case.
        if (FAILED(hr)) return hr;
        auto copy = com::MakeObject<FakeBezier>(inner.As<IUxGeCurve2d>());
        copy->splitGivesNothing = splitGivesNothing;
        copy->setPointsBeforeFailure = setPointsBeforeFailure;
        return copy.As<IClone>().CopyTo(pRes);
    }
    // Copying into an existing object is refused, and this object stays as it was.
    HRESULT Clonefrom(IClone*) override { return E_NOTIMPL; }
    // Everything else is the chain's own.
    HRESULT get_type(UXGEOTYPE* pVal) override { return curve_->get_type(pVal); }
    HRESULT isKindOf(UXGEOTYPE type, VARIANT_BOOL* pRes) override { return curve_->isKindOf(type, pRes); }
    HRESULT setValue(IUxGeEntity2d* pEntity) override { return curve_->setValue(pEntity); }
    HRESULT isEqualTo(IUxGeEntity2d* pEntity, IUxGeTol* pTol, VARIANT_BOOL* pRes) override {
        return curve_->isEqualTo(pEntity, pTol, pRes);
    }
    HRESULT isOn(IUxGePoint2d* pPt, IUxGeTol* pTol, VARIANT_BOOL* pRes) override {
        return curve_->isOn(pPt, pTol, pRes);
    }
    HRESULT boundBlock(IUxGeBound2d** pRes) override { return curve_->boundBlock(pRes); }
    HRESULT Move(double X, double Y) override { return curve_->Move(X, Y); }
    HRESULT Scale(IUxGePoint2d* pPt, double xScale, double yScale) override {
        return curve_->Scale(pPt, xScale, yScale);
    }
    HRESULT Rotate(double Angle, IUxGePoint2d* pPoint) override { return curve_->Rotate(Angle, pPoint); }
    HRESULT mirror(IUxGeLineSeg2d* pLine) override { return curve_->mirror(pLine); }
    HRESULT Curvescale(double scaleFactor, IUxGePoint2d* pPt) override { return curve_->Curvescale(scaleFactor, pPt); }
    HRESULT get_length(double* pVal) override { return curve_->get_length(pVal); }
    HRESULT reverseParam() override { return curve_->reverseParam(); }
    HRESULT distanceTo(IUxGePoint2d* pPt, IUxGeTol* pTol, double* pVal) override {
        return curve_->distanceTo(pPt, pTol, pVal);
    }
    HRESULT closestPointTo(IUxGePoint2d* pPt, IUxGeTol* pTol, IUxGePoint2d** pRes) override {
        return curve_->closestPointTo(pPt, pTol, pRes);
    }
    HRESULT closestPointToCurve(IUxGeCurve2d* pCurve, IUxGePoint2d* pnt, IUxGeTol* pTol, IUxGePoint2d** pRes) override {
        return curve_->closestPointToCurve(pCurve, pnt, pTol, pRes);
    }
    HRESULT isClosed(IUxGeTol* pTol, VARIANT_BOOL* pRes) override { return curve_->isClosed(pTol, pRes); }
    HRESULT area(double* value, VARIANT_BOOL* pRes) override { return curve_->area(value, pRes); }
    // Forwarded even when splitGivesNothing is set; a test of a failing split needs code that
    // splits by parameter.
    HRESULT SplitCurveByLength(double length, IUxGeCurve2d** piece1, IUxGeCurve2d** piece2) override {
        return curve_->SplitCurveByLength(length, piece1, piece2);
    }
    HRESULT hasStartPoint(IUxGePoint2d** pPt, VARIANT_BOOL* pRes) override { return curve_->hasStartPoint(pPt, pRes); }
    HRESULT hasEndPoint(IUxGePoint2d** pPt, VARIANT_BOOL* pRes) override { return curve_->hasEndPoint(pPt, pRes); }
    HRESULT getSamplePoints(LONG numSample, IUxGePoint2dArray** pPtArray) override {
        return curve_->getSamplePoints(numSample, pPtArray);
    }
    HRESULT Buffer(double dis, BufferType type, IUxGeTol* pTol, ISet** pRes) override {
        return curve_->Buffer(dis, type, pTol, pRes);
    }
    HRESULT Densify(double step, VARIANT_BOOL bOnlyNonlinear, IUxGePoint2dArray** pRes) override {
        return curve_->Densify(step, bOnlyNonlinear, pRes);
    }
    HRESULT GetTotalParam(double* pRes) override { return curve_->GetTotalParam(pRes); }
    HRESULT GetPointByParam(double param, IUxGePoint2d** pPt) override { return curve_->GetPointByParam(param, pPt); }
    HRESULT GetTangentByParam(double param, double* pRes) override { return curve_->GetTangentByParam(param, pRes); }
    HRESULT GetParam(IUxGePoint2d* pPt, double tol, double* pRes) override { return curve_->GetParam(pPt, tol, pRes); }
    HRESULT GetParamByLength(double length, double* pVal) override { return curve_->GetParamByLength(length, pVal); }
    // The calls from here on are those of the Bezier interface and go through chain_. It belongs
    // to the same object as curve_, so a point changed here shows in the curve's length, bounds
    // and samples as well.
    HRESULT GetPoint(LONG nIndex, IUxGePoint2d** pVal) override { return chain_->GetPoint(nIndex, pVal); }
    HRESULT GetCount(LONG* pVal) override { return chain_->GetCount(pVal); }
    // Adding or removing points does not use up setPointsBeforeFailure; SetPoint alone counts.
    HRESULT AddPoint(IUxGePoint2d* pPt) override { return chain_->AddPoint(pPt); }
    HRESULT Add(double X, double Y) override { return chain_->Add(X, Y); }
    HRESULT Clear() override { return chain_->Clear(); }
    HRESULT RemoveAt(LONG nIndex) override { return chain_->RemoveAt(nIndex); }
    HRESULT Normalize(VARIANT_BOOL* pRes) override { return chain_->Normalize(pRes); }

private:
    // Must stay declared before chain_: members are initialised in the order of declaration, and
    // chain_ is queried from this one.
    Curve curve_;
    com::ComPtr<IUxGeBezier> chain_;
};

}  // namespace kestrix_test
