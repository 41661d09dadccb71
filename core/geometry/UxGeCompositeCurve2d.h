#pragma once
#include <vector>

#include "core/base/UxModule.h"
#include "core/geometry/CurveSlots.h"
#include "core/interfaces/CompositeCurveInterfaces.h"
#include "core/interfaces/CompositeTailInterface.h"
#include "core/interfaces/PointInterfaces.h"
#include "platform/ge/Point2d.h"

namespace ux {

using CurveList = std::vector<com::ComPtr<IUxGeCurve2d>>;

// The curves of a composite argument, in order, through its GetCount and GetCurve (the stored
// objects themselves, not copies).
HRESULT ReadCompositePieces(IUxGeCompositeCurve2d* composite, CurveList* pieces);

// An ordered list of curves that together form one outline. It holds the curve objects
// themselves: AddCurve keeps the caller's object and GetCurve hands out the stored one; set,
// setValue and the copies take copies. Most queries walk the pieces; distances, closest points,
// sampling and offsets go through platform/ge on the whole chain.
//
// The parameter runs over the pieces' parameters one after the other: from 0 to the sum of their
// totals.
class UxGeCompositeCurve2d
    : public CurveSlots<UxGeCompositeCurve2d, UxObject<IUxGeCompositeCurve2d, IUxGeExtent, IUxGeCompositeTail,
                                                       IUxGeCurve2d, IClone, IPersistObject, IPersist>> {
public:
    static constexpr UXGEOTYPE kGeoType = UxCompositeCurve2dType;
    static constexpr const CLSID& kClassId = CLSID_UxGeCompositeCurve2d;

    // A new composite holding the curves themselves, for a result.
    static HRESULT Create(CurveList pieces, IUxGeCurve2d** result);

    const CurveList& Pieces() const { return pieces_; }

    // IUxGeCompositeCurve2d
    HRESULT set(IUxGeCompositeCurve2d* pCurves) override;
    HRESULT AddCurve(IUxGeCurve2d* pCurve, VARIANT_BOOL* pRes) override;
    HRESULT DeleteBeginCurve() override;
    HRESULT DeleteEndCurve() override;
    HRESULT GetCount(LONG* pRes) override;
    HRESULT GetCurve(LONG nIndex, IUxGeCurve2d** pRes) override;
    HRESULT Normalize(VARIANT_BOOL* pRes) override;

    // IUxGeCompositeTail
    HRESULT NormalizeFrom(LONG from) override;

    // IUxGeEntity2d
    HRESULT setValue(IUxGeEntity2d* pEntity) override;
    HRESULT isEqualTo(IUxGeEntity2d* pEntity, IUxGeTol* pTol, VARIANT_BOOL* pRes) override;
    HRESULT isOn(IUxGePoint2d* pPt, IUxGeTol* pTol, VARIANT_BOOL* pRes) override;
    HRESULT Move(double X, double Y) override;
    HRESULT Scale(IUxGePoint2d* pPt, double xScale, double yScale) override;
    HRESULT Rotate(double Angle, IUxGePoint2d* pPoint) override;
    HRESULT mirror(IUxGeLineSeg2d* pLine) override;

    // IUxGeCurve2d
    HRESULT Curvescale(double scaleFactor, IUxGePoint2d* pPt) override;
    HRESULT get_length(double* pVal) override;
    HRESULT reverseParam() override;
    HRESULT distanceTo(IUxGePoint2d* pPt, IUxGeTol* pTol, double* pVal) override;
    HRESULT closestPointTo(IUxGePoint2d* pPt, IUxGeTol* pTol, IUxGePoint2d** pRes) override;
    HRESULT closestPointToCurve(IUxGeCurve2d* pCurve, IUxGePoint2d* pntOnOtherCrv, IUxGeTol* pTol,
                                IUxGePoint2d** pRes) override;
    HRESULT isClosed(IUxGeTol* pTol, VARIANT_BOOL* pRes) override;
    HRESULT area(double* value, VARIANT_BOOL* pRes) override;
    HRESULT SplitCurveByLength(double lengthscale, IUxGeCurve2d** piece1, IUxGeCurve2d** piece2) override;
    HRESULT hasStartPoint(IUxGePoint2d** pStartPoint, VARIANT_BOOL* pRes) override;
    HRESULT hasEndPoint(IUxGePoint2d** pPt, VARIANT_BOOL* pRes) override;
    HRESULT Densify(double step, VARIANT_BOOL bOnlyNonlinear, IUxGePoint2dArray** pRes) override;
    HRESULT GetPointByParam(double param, IUxGePoint2d** pPt) override;
    HRESULT GetTangentByParam(double param, double* pRes) override;
    HRESULT GetParam(IUxGePoint2d* pPt, double tol, double* pRes) override;
    HRESULT SplitCurveByParamOfPoint(double ParamOfPoint, ISet** pRetCurves) override;
    HRESULT GetParamByLength(double length, double* pVal) override;

    // IClone
    HRESULT Clonefrom(IClone* pClone) override;

    // IPersistObject
    HRESULT Write(IStream* pStream) override;
    HRESULT Read(IStream* pStream, LONG nVersion) override;

    // IPersist

private:
    friend CurveSlots;
    HRESULT CachedBox(Box* box);

    // CurveSlots hooks.
    double TotalParam() const;
    bool HasSamples(LONG) const { return true; }
    HRESULT WithCurve(const CurveQuery& query);
    HRESULT CopyFieldsInto(UxGeCompositeCurve2d& copy) const;

    IUxGeCurve2d* AsCurve() { return static_cast<IUxGeCurve2d*>(this); }
    // Whether adding the curve would make this composite part of itself.
    bool WouldContainItself(IUxGeCurve2d* curve);
    // Runs `change` on every piece; the first failure is the result, the later pieces still run.
    template <class Change>
    HRESULT ForEachPiece(Change&& change);
    // The piece that holds the parameter, and the parameter within it: walking the pieces, the
    // remainder x falls into the first piece whose total T is within `snap` of it (at T) or
    // reaches it. Nothing past the last piece.
    struct PieceParam {
        size_t index;
        double local;
    };
    bool FindPiece(double param, double snap, bool closeAtEnd, PieceParam* found) const;
    // The pieces of the first and second parts of a cut inside piece m at its parameter x.
    HRESULT CutInside(size_t m, double x, CurveList* first, CurveList* second) const;

    CurveList pieces_;
    double area_ = 0.0;
};

}  // namespace ux
