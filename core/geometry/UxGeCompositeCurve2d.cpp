/*
 * Implements a curve that is an ordered chain of other curves, kept as shared pointers in pieces_.
 * Length, parameter and containment queries walk the chain with a running sum or remainder, while
 * distance and closest point first convert the whole chain to one platform/ge curve. FindPiece
 * turns a parameter of the whole into a piece and a parameter inside it, and the point, tangent
 * and split methods build on that. Methods that take over another composite's content or read a
 * record fill local lists first and touch pieces_ last, so a failure part way leaves the old chain
 * in place.
 */
#include "core/geometry/UxGeCompositeCurve2d.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/base/ResultHelpers.h"
#include "core/base/StoredValues.h"
#include "core/geometry/BezierFlattening.h"
#include "core/geometry/BoxUnion.h"
#include "core/geometry/CompositeNormalize.h"
#include "core/geometry/CurveOperations.h"
#include "core/geometry/CurveQueries.h"
#include "core/geometry/GeometryBridge.h"
#include "core/geometry/PolylineMath.h"
#include "core/geometry/UxGeNurbCurve2d.h"
#include "core/geometry/UxGePoint2d.h"
#include "core/geometry/UxGePoint2dArray.h"

namespace ux {

namespace {

// How close the first start and the last end must lie for isClosed without a tolerance.
constexpr double kClosingDistance = 1e-6;
// The step of the densified outline that the area is measured on.
constexpr double kAreaStep = 0.1;
// Joints closer than this are one point in Densify's result.
constexpr double kJointDistance = 1e-6;
// Nested composites deeper than this in a record are taken for a damaged stream: reading them
// would only exhaust the stack.
constexpr int kDeepestNesting = 64;

// Counts the composite reads now in progress on this thread. It lives outside the class because
// each nested composite is read by its own object, and it is per thread so that parallel reads do
// not add up to a false depth.
thread_local int readDepth = 0;

// Copies of the curves, in order.
HRESULT CopyAll(const CurveList& curves, CurveList* copies) {
    // The copies gather in a local list, so the caller's list keeps its old content when one copy
    // fails.
    CurveList made;
    made.reserve(curves.size());
    for (const auto& curve : curves) {
        com::ComPtr<IUxGeCurve2d> copy;
        const HRESULT hr = CopyCurve(curve.Get(), &copy);
        if (FAILED(hr)) return hr;
        made.push_back(std::move(copy));
    }
    *copies = std::move(made);
    return S_OK;
}

// An empty curve of a stored piece's type code: the classes a composite can hold. A NURBS curve
// is read as the empty curve its own record describes; other codes give null.
com::ComPtr<IUxGeCurve2d> CreatePieceOfType(LONG code) {
    // A null result, whether from a failed allocation or an unlisted code, makes Read reject the
    // record.
    if (code == UxNurbCurve2dType) {
        const auto nurbs = com::MakeObject<UxGeNurbCurve2d>();
        return nurbs ? com::ComPtr<IUxGeCurve2d>(static_cast<IUxGeCurve2d*>(nurbs.Get())) : nullptr;
    }
    // The code comes straight from a stream, so it is matched against the listed types before it
    // is cast to the enum and reaches the factory.
    switch (code) {
    case UxLine2dType:
    case UxPolyline2dType:
    case UxCircArc2dType:
    case UxEllipArc2dType:
    case UxCompositeCurve2dType:
    case UxBezierCurve2dType:
        return CreateGeometryByType(static_cast<UXGEOTYPE>(code)).As<IUxGeCurve2d>();
    default:
        return nullptr;
    }
}

// One part of a split: a single curve stands alone; several make a new, normalised composite.
HRESULT MakePart(CurveList curves, CurveList* parts) {
    // An empty side adds no part, so a split can return fewer than two curves.
    if (curves.empty()) return S_OK;
    if (curves.size() == 1) {
        parts->push_back(std::move(curves.front()));
        return S_OK;
    }
    com::ComPtr<IUxGeCurve2d> part;
    HRESULT hr = UxGeCompositeCurve2d::Create(std::move(curves), part.Put());
    VARIANT_BOOL done = VARIANT_FALSE;
    if (SUCCEEDED(hr)) hr = part.As<IUxGeCompositeCurve2d>()->Normalize(&done);
    if (SUCCEEDED(hr)) parts->push_back(std::move(part));
    return hr;
}

}  // namespace

// Gives the curve objects themselves. Callers that must own independent pieces pass the list
// through CopyAll afterwards.
HRESULT ReadCompositePieces(IUxGeCompositeCurve2d* composite, CurveList* pieces) {
    if (!composite) return E_POINTER;
    return com::GuardCall([&] {
        // An object of this class gives its list directly; any other implementation of the
        // interface is read curve by curve.
        if (const auto* ours = dynamic_cast<UxGeCompositeCurve2d*>(composite)) {
            *pieces = ours->Pieces();
            return S_OK;
        }
        LONG count = 0;
        HRESULT hr = composite->GetCount(&count);
        CurveList read;
        for (LONG i = 0; SUCCEEDED(hr) && i < count; ++i) {
            com::ComPtr<IUxGeCurve2d> curve;
            hr = composite->GetCurve(i, curve.Put());
            // A null curve is skipped, so the list can be shorter than the reported count.
            if (SUCCEEDED(hr) && curve) read.push_back(std::move(curve));
        }
        if (SUCCEEDED(hr)) *pieces = std::move(read);
        return hr;
    });
}

HRESULT UxGeCompositeCurve2d::Create(CurveList pieces, IUxGeCurve2d** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    auto composite = com::MakeObject<UxGeCompositeCurve2d>();
    if (composite) composite->pieces_ = std::move(pieces);
    return HandOut(composite, result);
}

template <class Change>
HRESULT UxGeCompositeCurve2d::ForEachPiece(Change&& change) {
    // There is no rollback: a caller that gets a failure must assume that some pieces have already
    // changed.
    HRESULT first = S_OK;
    for (const auto& piece : pieces_) {
        const HRESULT hr = change(piece.Get());
        if (SUCCEEDED(first) && FAILED(hr)) first = hr;
    }
    return first;
}

// A composite that is this one, or holds it at any depth, would make every walk endless.
bool UxGeCompositeCurve2d::WouldContainItself(IUxGeCurve2d* curve) {
    // COM guarantees one stable pointer per object only for IUnknown. Other interface pointers to
    // the same object may differ, so the identity test compares IUnknown.
    const auto identity = com::ComPtr<IUxGeCurve2d>(curve).As<IUnknown>();
    if (identity.Get() == Identity()) return true;
    if (TypeOf(curve) != UxCompositeCurve2dType) return false;
    CurveList inner;
    const auto composite = com::ComPtr<IUxGeCurve2d>(curve).As<IUxGeCompositeCurve2d>();
    if (!composite || FAILED(ReadCompositePieces(composite.Get(), &inner))) return false;
    // The search goes down through nested composites. If A already holds B, adding A to B is
    // refused, because the walk through A's pieces meets B. This check on each AddCurve is what
    // lets the other recursive walks end.
    return std::any_of(inner.begin(), inner.end(), [&](const auto& piece) { return WouldContainItself(piece.Get()); });
}

// --- IUxGeCompositeCurve2d

HRESULT UxGeCompositeCurve2d::set(IUxGeCompositeCurve2d* pCurves) {
    // Appends to the chain, where setValue replaces it. A null argument changes nothing.
    if (!pCurves) return S_OK;
    return com::GuardCall([&] {
        CurveList theirs, copies;
        HRESULT hr = ReadCompositePieces(pCurves, &theirs);
        if (SUCCEEDED(hr)) hr = CopyAll(theirs, &copies);
        // Inserting from a separate list also keeps set on itself valid: a chain of two pieces
        // becomes four, with no iterator into pieces_ in use while it grows.
        if (SUCCEEDED(hr)) pieces_.insert(pieces_.end(), copies.begin(), copies.end());
        return hr;
    });
}

HRESULT UxGeCompositeCurve2d::AddCurve(IUxGeCurve2d* pCurve, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    const auto curve = com::ComPtr<IUxGeCurve2d>(pCurve).As<IUxGeCurve2d>();
    // A refused curve is reported through the flag, not the return code: the call gives S_OK and
    // VARIANT_FALSE.
    if (!curve || WouldContainItself(curve.Get())) return S_OK;
    return com::GuardCall([&] {
        pieces_.push_back(curve);
        *pRes = VARIANT_TRUE;
        return S_OK;
    });
}

HRESULT UxGeCompositeCurve2d::DeleteBeginCurve() {
    // Deleting from an empty chain does nothing and still succeeds; DeleteEndCurve behaves the
    // same way.
    if (!pieces_.empty()) pieces_.erase(pieces_.begin());
    return S_OK;
}

HRESULT UxGeCompositeCurve2d::DeleteEndCurve() {
    if (!pieces_.empty()) pieces_.pop_back();
    return S_OK;
}

HRESULT UxGeCompositeCurve2d::GetCount(LONG* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = static_cast<LONG>(pieces_.size());
    return S_OK;
}

HRESULT UxGeCompositeCurve2d::GetCurve(LONG nIndex, IUxGeCurve2d** pRes) {
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    // An index out of range gives S_OK and a null curve, so a caller has to test the pointer and
    // not just the return code.
    return IsIndexIn(nIndex, pieces_.size()) ? pieces_[nIndex].CopyTo(pRes) : S_OK;
}

HRESULT UxGeCompositeCurve2d::Normalize(VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_TRUE;
    return com::GuardCall([&] { return NormalizePieces(&pieces_); });
}

HRESULT UxGeCompositeCurve2d::NormalizeFrom(LONG from) {
    // A negative index is raised to 0 before the cast, since -1 as size_t would become a huge
    // position.
    return com::GuardCall([&] { return NormalizePiecesFrom(&pieces_, static_cast<size_t>(std::max<LONG>(from, 0))); });
}

// --- IUxGeEntity2d

HRESULT UxGeCompositeCurve2d::setValue(IUxGeEntity2d* pEntity) {
    UXGEOTYPE type{};
    // An entity of another type, or none, leaves this composite as it is and counts as success.
    if (!pEntity || FAILED(pEntity->get_type(&type)) || type != UxCompositeCurve2dType) return S_OK;
    const auto other = com::ComPtr<IUxGeEntity2d>(pEntity).As<IUxGeCompositeCurve2d>();
    // Assigning a composite to itself stops here. Going on would swap its pieces for copies, and
    // curves handed out earlier by GetCurve would no longer be the stored ones.
    if (!other || other.As<IUnknown>().Get() == Identity()) return S_OK;
    return com::GuardCall([&] {
        CurveList theirs, copies;
        HRESULT hr = ReadCompositePieces(other.Get(), &theirs);
        if (SUCCEEDED(hr)) hr = CopyAll(theirs, &copies);
        if (SUCCEEDED(hr)) pieces_ = std::move(copies);
        return hr;
    });
}

// Another composite with as many pieces, each equal to this one's piece in the same place.
HRESULT UxGeCompositeCurve2d::isEqualTo(IUxGeEntity2d* pEntity, IUxGeTol* pTol, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    const auto other = com::ComPtr<IUxGeEntity2d>(pEntity).As<IUxGeCompositeCurve2d>();
    // The comparison goes place by place, so the same curves in another order, or a closed outline
    // that starts at another piece, are not equal. A piece whose comparison fails counts as
    // different.
    return com::GuardCall([&] {
        CurveList theirs;
        if (!other || FAILED(ReadCompositePieces(other.Get(), &theirs)) || theirs.size() != pieces_.size()) return S_OK;
        for (size_t i = 0; i < pieces_.size(); ++i) {
            VARIANT_BOOL same = VARIANT_FALSE;
            if (FAILED(pieces_[i]->isEqualTo(theirs[i].Get(), pTol, &same)) || !same) return S_OK;
        }
        *pRes = VARIANT_TRUE;
        return S_OK;
    });
}

HRESULT UxGeCompositeCurve2d::isOn(IUxGePoint2d* pPt, IUxGeTol* pTol, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    if (!pPt) return E_INVALIDARG;
    *pRes = VARIANT_FALSE;
    for (const auto& piece : pieces_) {
        VARIANT_BOOL on = VARIANT_FALSE;
        // A piece whose test fails counts as a miss, and the search moves on to the next one.
        if (SUCCEEDED(piece->isOn(pPt, pTol, &on)) && on) {
            *pRes = VARIANT_TRUE;
            break;
        }
    }
    return S_OK;
}

// The union of the pieces' boxes; pieces without a box add nothing.
HRESULT UxGeCompositeCurve2d::CachedBox(Box* box) {
    BoxUnion bounds;
    for (const auto& piece : pieces_) {
        Box pieceBox;
        if (ReadGeometryExtent(piece.Get(), &pieceBox)) bounds.Add(pieceBox);
    }
    // S_FALSE passes SUCCEEDED although the box was not written, so a caller must check for it by
    // value before using the box.
    if (!bounds.Any()) return S_FALSE;
    *box = bounds.Result();
    return S_OK;
}

HRESULT UxGeCompositeCurve2d::Move(double X, double Y) {
    // The stored objects themselves move, so a caller that still holds a curve it passed to
    // AddCurve sees it move too. The same goes for the other transformations.
    return ForEachPiece([&](IUxGeCurve2d* piece) { return piece->Move(X, Y); });
}

HRESULT UxGeCompositeCurve2d::Scale(IUxGePoint2d* pPt, double xScale, double yScale) {
    return ForEachPiece([&](IUxGeCurve2d* piece) { return piece->Scale(pPt, xScale, yScale); });
}

HRESULT UxGeCompositeCurve2d::Rotate(double Angle, IUxGePoint2d* pPoint) {
    if (!pPoint) return E_INVALIDARG;
    return ForEachPiece([&](IUxGeCurve2d* piece) { return piece->Rotate(Angle, pPoint); });
}

HRESULT UxGeCompositeCurve2d::mirror(IUxGeLineSeg2d* pLine) {
    if (!pLine) return E_POINTER;
    return ForEachPiece([&](IUxGeCurve2d* piece) { return piece->mirror(pLine); });
}

// --- IUxGeCurve2d

HRESULT UxGeCompositeCurve2d::Curvescale(double scaleFactor, IUxGePoint2d* pPt) {
    if (!pPt) return E_INVALIDARG;
    return ForEachPiece([&](IUxGeCurve2d* piece) { return piece->Curvescale(scaleFactor, pPt); });
}

HRESULT UxGeCompositeCurve2d::get_length(double* pVal) {
    if (!pVal) return E_POINTER;
    double length = 0.0;
    for (const auto& piece : pieces_) length += LengthOf(piece.Get());
    *pVal = length;
    return S_OK;
}

HRESULT UxGeCompositeCurve2d::reverseParam() {
    // Both steps are needed. With A from 0 to 1 and B from 1 to 2, swapping the order gives B, A,
    // and reversing each piece makes them run 2 to 1 and 1 to 0, so the ends meet again.
    std::reverse(pieces_.begin(), pieces_.end());
    return ForEachPiece([](IUxGeCurve2d* piece) { return piece->reverseParam(); });
}

// A composite with nothing that platform/ge can follow lies infinitely far from every point.
HRESULT UxGeCompositeCurve2d::distanceTo(IUxGePoint2d* pPt, IUxGeTol* pTol, double* pVal) {
    if (!pVal) return E_POINTER;
    if (!pPt) return E_INVALIDARG;
    ge::Point2d point;
    const HRESULT hr = MakeAcGePoint(pPt, &point);
    if (FAILED(hr)) return hr;
    return com::GuardCall([&] {
        const auto converted = ConvertUxCurveToAcGe(AsCurve());
        *pVal = converted ? converted->distanceTo(point, MakeAcGeTol(pTol)) : std::numeric_limits<double>::infinity();
        return S_OK;
    });
}

HRESULT UxGeCompositeCurve2d::closestPointTo(IUxGePoint2d* pPt, IUxGeTol* pTol, IUxGePoint2d** pRes) {
    if (!pPt || !pRes) return E_POINTER;
    *pRes = nullptr;
    ge::Point2d point;
    const HRESULT hr = MakeAcGePoint(pPt, &point);
    if (FAILED(hr)) return hr;
    return com::GuardCall([&] {
        const auto converted = ConvertUxCurveToAcGe(AsCurve());
        // With nothing to convert the call succeeds with a null point, where distanceTo reports
        // infinity.
        if (!converted) return S_OK;
        return UxGePoint2d::Create(FromAcGePoint(converted->closestPointTo(point, MakeAcGeTol(pTol))), pRes);
    });
}

// The nearest points of two curves are not worked out: no point.
HRESULT UxGeCompositeCurve2d::closestPointToCurve(IUxGeCurve2d*, IUxGePoint2d*, IUxGeTol*, IUxGePoint2d** pRes) {
    return ReportNone(pRes);
}

// An empty composite is not closed.
HRESULT UxGeCompositeCurve2d::isClosed(IUxGeTol* pTol, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    if (pieces_.empty()) return S_OK;
    // Only the outer ends are compared; gaps between inner pieces are not looked at. With one
    // piece, front and back are the same curve, so its own two ends decide. Without a tolerance
    // object, ends 5e-7 apart count as closed and ends 2e-6 apart do not.
    const auto start = StartOf(pieces_.front().Get()), end = EndOf(pieces_.back().Get());
    const double tolerance = pTol ? ReadTolerance(pTol).equalPoint : kClosingDistance;
    *pRes = ToVariantBool(start && end && DistanceBetween(*start, *end) <= tolerance);
    return S_OK;
}

HRESULT UxGeCompositeCurve2d::area(double* value, VARIANT_BOOL* pRes) {
    if (!value || !pRes) return E_POINTER;
    *value = 0.0;
    *pRes = VARIANT_FALSE;
    VARIANT_BOOL closed = VARIANT_FALSE;
    // An open or empty chain has no area: the value stays 0, the flag stays false, and the call
    // still succeeds.
    if (FAILED(isClosed(nullptr, &closed)) || !closed) return S_OK;
    com::ComPtr<IUxGePoint2dArray> outline;
    std::vector<ge::Point2d> points;
    // The area is that of the polygon through the densified points, so for curved pieces it is an
    // approximation that depends on kAreaStep.
    HRESULT hr = Densify(kAreaStep, VARIANT_TRUE, outline.Put());
    if (SUCCEEDED(hr)) hr = ReadPoints(outline.Get(), &points);
    if (FAILED(hr)) return hr;
    *pRes = VARIANT_TRUE;
    // Two points or fewer enclose nothing; the value stays 0 although the flag already says that
    // the outline was measured.
    if (points.size() > 2) *value = area_ = polyline::SignedArea(points);
    return S_OK;
}

HRESULT UxGeCompositeCurve2d::SplitCurveByLength(double lengthscale, IUxGeCurve2d** piece1, IUxGeCurve2d** piece2) {
    return SplitAtLength(AsCurve(), lengthscale, piece1, piece2);
}

HRESULT UxGeCompositeCurve2d::hasStartPoint(IUxGePoint2d** pStartPoint, VARIANT_BOOL* pRes) {
    if (!pStartPoint || !pRes) return E_POINTER;
    *pStartPoint = nullptr;
    *pRes = VARIANT_FALSE;
    // The first piece alone answers for the start, as the last one does in hasEndPoint. An empty
    // chain has neither.
    return pieces_.empty() ? S_OK : pieces_.front()->hasStartPoint(pStartPoint, pRes);
}

HRESULT UxGeCompositeCurve2d::hasEndPoint(IUxGePoint2d** pPt, VARIANT_BOOL* pRes) {
    if (!pPt || !pRes) return E_POINTER;
    *pPt = nullptr;
    *pRes = VARIANT_FALSE;
    return pieces_.empty() ? S_OK : pieces_.back()->hasEndPoint(pPt, pRes);
}

// Nothing that platform/ge can follow has no offset: an empty set.
// The pieces' own points joined, each joint once. A piece that cannot densify with these
// arguments makes the whole call fail: an outline with a gap would be a wrong answer.
HRESULT UxGeCompositeCurve2d::Densify(double step, VARIANT_BOOL bOnlyNonlinear, IUxGePoint2dArray** pRes) {
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    return com::GuardCall([&] {
        std::vector<ge::Point2d> joined;
        for (const auto& piece : pieces_) {
            com::ComPtr<IUxGePoint2dArray> array;
            std::vector<ge::Point2d> points;
            HRESULT hr = piece->Densify(step, bOnlyNonlinear, array.Put());
            if (SUCCEEDED(hr) && array) hr = ReadPoints(array.Get(), &points);
            if (FAILED(hr)) return hr;
            // A piece that yields fewer than two points describes no stretch of the outline and is
            // left out.
            if (points.size() > 1) joined.insert(joined.end(), points.begin(), points.end());
        }
        // Neighbouring pieces both bring their shared joint. (0,0)-(1,0) followed by (1,0)-(1,1)
        // gives four points, and removing the repeated (1,0) leaves three.
        bezier::RemoveNearDuplicatePoints(joined, kJointDistance);
        return UxGePoint2dArray::Create(std::move(joined), pRes);
    });
}

// With piece totals 2 and 3, parameter 4 passes the first piece, leaves a remainder of 2 and gives
// piece 1 at 2. Parameter 2 gives piece 0 at 2: a joint belongs to the piece that ends there. A
// negative parameter would match the first piece unchanged, so callers limit the lower end
// themselves.
bool UxGeCompositeCurve2d::FindPiece(double param, double snap, bool closeAtEnd, PieceParam* found) const {
    double x = param;
    for (size_t i = 0; i < pieces_.size(); ++i) {
        const double total = TotalParamOf(pieces_[i].Get());
        // closeAtEnd decides whether a remainder exactly `snap` away from the total still counts
        // as the end.
        const bool atEnd = closeAtEnd ? std::fabs(total - x) <= snap : std::fabs(total - x) < snap;
        if (atEnd || total >= x) {
            *found = {i, atEnd ? total : x};
            return true;
        }
        x -= total;
    }
    return false;
}

HRESULT UxGeCompositeCurve2d::GetPointByParam(double param, IUxGePoint2d** pPt) {
    if (!pPt) return E_POINTER;
    *pPt = nullptr;
    // Rounding noise just below zero would otherwise be turned away by the next check; here it
    // becomes the start of the chain.
    if (std::fabs(param) <= kParamSnap) param = 0.0;
    PieceParam at{};
    if (param < 0.0 || !FindPiece(param, kParamSnap, true, &at)) return S_OK;
    return pieces_[at.index]->GetPointByParam(at.local, pPt);
}

HRESULT UxGeCompositeCurve2d::GetTangentByParam(double param, double* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = 0.0;
    double total = 0.0;
    GetTotalParam(&total);
    PieceParam at{};
    // The negated range test also turns away NaN, for which both comparisons are false. The result
    // then stays 0.
    if (!(param > -kParamSnap && param < total + kParamSnap) || !FindPiece(param, kParamSnap, false, &at)) return S_OK;
    double tangent = 0.0;
    if (SUCCEEDED(pieces_[at.index]->GetTangentByParam(at.local, &tangent))) *pRes = tangent;
    return S_OK;
}

HRESULT UxGeCompositeCurve2d::GetParam(IUxGePoint2d* pPt, double tol, double* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = -1.0;
    double before = 0.0;
    for (const auto& piece : pieces_) {
        double local = -1.0;
        // The first piece that knows the point wins, so a point on a joint gets the parameter at
        // the end of the earlier piece. With totals 2 and 3, a point at 1 on the second piece
        // gives 2 + 1 = 3. A result of -1 means that no piece has the point.
        if (SUCCEEDED(piece->GetParam(pPt, tol, &local)) && local >= 0.0) {
            *pRes = before + local;
            break;
        }
        before += TotalParamOf(piece.Get());
    }
    return S_OK;
}

// Expects `first` and `second` to hold the pieces before and after m already; it adds the halves
// of piece m at the sides that face the cut.
HRESULT UxGeCompositeCurve2d::CutInside(size_t m, double x, CurveList* first, CurveList* second) const {
    com::ComPtr<ISet> cut;
    HRESULT hr = pieces_[m]->SplitCurveByParamOfPoint(x, cut.Put());
    if (FAILED(hr)) return hr;
    CurveList halves;
    LONG count = 0;
    if (cut) cut->get_Count(&count);
    // At most two members of the set are used, as there are just two sides to fill.
    for (LONG i = 0; i < std::min<LONG>(count, 2); ++i) {
        com::ComPtr<IUnknown> member;
        cut->GetAt(i, member.Put());
        if (auto curve = member.As<IUxGeCurve2d>()) halves.push_back(std::move(curve));
    }
    if (halves.empty()) {
        // The piece would not cut: it goes whole to the part that holds most of it.
        com::ComPtr<IUxGeCurve2d> copy;
        hr = CopyCurve(pieces_[m].Get(), &copy);
        if (FAILED(hr)) return hr;
        halves.push_back(std::move(copy));
    }
    // The first half goes to the end of the first part and the second half to the front of the
    // second, which keeps both in the chain's order.
    if (halves.size() == 2) {
        first->push_back(halves[0]);
        second->insert(second->begin(), halves[1]);
    } else if (x >= TotalParamOf(pieces_[m].Get()) / 2) {
        first->push_back(halves[0]);
    } else {
        second->insert(second->begin(), halves[0]);
    }
    return S_OK;
}

HRESULT UxGeCompositeCurve2d::SplitCurveByParamOfPoint(double ParamOfPoint, ISet** pRetCurves) {
    if (!pRetCurves) return E_POINTER;
    *pRetCurves = nullptr;
    return com::GuardCall([&] {
        const double p = ParamOfPoint;
        double total = 0.0;
        GetTotalParam(&total);
        CurveList parts;
        // A cut at either end divides nothing, so the set holds one copy of the whole composite.
        if (std::fabs(p) <= kParamSnap || std::fabs(p - total) <= kParamSnap) {
            com::ComPtr<IClone> copy;
            const HRESULT hr = Clone(copy.Put());
            if (FAILED(hr)) return hr;
            parts.push_back(copy.As<IUxGeCurve2d>());
            return CreateSetOf(parts, pRetCurves);
        }
        PieceParam at{};
        // A parameter outside the chain, or NaN, gives an empty set and no error.
        if (!(p > 0.0 && p < total) || !FindPiece(p, kParamSnap, true, &at)) return CreateSetOf(parts, pRetCurves);
        const auto cutAt = pieces_.begin() + static_cast<std::ptrdiff_t>(at.index);
        // FindPiece has already moved a parameter near a piece's end onto its total, so this holds
        // for a cut between pieces. With totals 2 and 3, a cut at 2 is a joint, while a cut at 4
        // lies inside the second piece.
        const bool atJoint = std::fabs(TotalParamOf(pieces_[at.index].Get()) - at.local) <= kParamSnap;
        CurveList first, second;
        // At a joint the found piece belongs whole to the first part. Otherwise both copied ranges
        // leave it out, and CutInside adds its halves.
        HRESULT hr = CopyAll(CurveList(pieces_.begin(), atJoint ? cutAt + 1 : cutAt), &first);
        if (SUCCEEDED(hr)) hr = CopyAll(CurveList(cutAt + 1, pieces_.end()), &second);
        if (SUCCEEDED(hr) && atJoint) {
            // At a joint both parts are composites as they stand.
            for (CurveList* part : {&first, &second}) {
                com::ComPtr<IUxGeCurve2d> composite;
                // Even a single curve is wrapped in a composite here, unlike in MakePart, which
                // hands it out alone.
                if (SUCCEEDED(hr) && !part->empty()) hr = Create(std::move(*part), composite.Put());
                if (composite) parts.push_back(std::move(composite));
            }
            return FAILED(hr) ? hr : CreateSetOf(parts, pRetCurves);
        }
        if (SUCCEEDED(hr)) hr = CutInside(at.index, at.local, &first, &second);
        if (SUCCEEDED(hr)) hr = MakePart(std::move(first), &parts);
        if (SUCCEEDED(hr)) hr = MakePart(std::move(second), &parts);
        return FAILED(hr) ? hr : CreateSetOf(parts, pRetCurves);
    });
}

// Gives -1 for a length that is negative or beyond the chain's end.
HRESULT UxGeCompositeCurve2d::GetParamByLength(double length, double* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = -1.0;
    if (length < 0.0) return S_OK;
    if (length < kParamSnap) {
        *pVal = 0.0;
        return S_OK;
    }
    double whole = 0.0, total = 0.0;
    get_length(&whole);
    GetTotalParam(&total);
    // A chain without length has no parameter to offer for a positive length. The negated
    // comparison also stops NaN.
    if (whole == 0.0 || !(length <= whole + kParamSnap)) return S_OK;
    if (std::fabs(length - whole) <= kParamSnap) {
        *pVal = total;
        return S_OK;
    }
    double walked = 0.0, param = 0.0;
    for (const auto& piece : pieces_) {
        const double pieceLength = LengthOf(piece.Get()), pieceTotal = TotalParamOf(piece.Get());
        if (std::fabs(walked - length) < kParamSnap) {
            *pVal = param;
            return S_OK;
        }
        // A length that lands on a joint gets the exact sum of the totals so far, free of the
        // rounding that asking the piece would bring.
        if (std::fabs(walked + pieceLength - length) < kParamSnap) {
            *pVal = param + pieceTotal;
            return S_OK;
        }
        // With lengths 10 and 5 and totals 1 and 2, length 12 passes the first piece, so walked is
        // 10 and param is 1. The second piece is then asked for length 2; if it answers 0.8, the
        // result is 1.8.
        if (length > walked + pieceLength) {
            walked += pieceLength;
            param += pieceTotal;
            continue;
        }
        // The -1 stands when the piece cannot answer, and the result then falls back to the end of
        // that piece.
        double local = -1.0;
        piece->GetParamByLength(length - walked, &local);
        *pVal = param + (local < -kParamSnap ? pieceTotal : local);
        return S_OK;
    }
    return S_OK;
}

// --- IClone

HRESULT UxGeCompositeCurve2d::Clonefrom(IClone* pClone) {
    const auto source = com::ComPtr<IClone>(pClone).As<IUxGeCompositeCurve2d>();
    // A source that is not a composite, or is this object, changes nothing.
    if (!source || source.As<IUnknown>().Get() == Identity()) return S_OK;
    com::GuardCall([&] {
        CurveList theirs, copies;
        HRESULT hr = ReadCompositePieces(source.Get(), &theirs);
        if (SUCCEEDED(hr)) hr = CopyAll(theirs, &copies);
        // The old pieces give way only after every copy has succeeded; otherwise they stay.
        if (SUCCEEDED(hr)) pieces_ = std::move(copies);
        return hr;
    });
    return S_OK;
}

// --- IPersistObject

HRESULT UxGeCompositeCurve2d::Write(IStream* pStream) {
    return com::GuardCall([&] {
        RecordWriter writer(pStream);
        // The record is the number of pieces, then for each its type code and its own nested
        // record, then the end. Read takes them in the same order, so a change here needs the same
        // change there.
        writer.Count(static_cast<LONG>(pieces_.size()));
        for (const auto& piece : pieces_) {
            const auto type = TypeOf(piece.Get());
            const auto persist = piece.As<IPersistObject>();
            if (!type || !persist) return E_NOINTERFACE;
            writer.I4(*type).Nested([&](IStream* stream) { return persist->Write(stream); });
        }
        return writer.End().Result();
    });
}

// The pieces are read into a new list that replaces the old one only when the whole record was
// read: a truncated record, a piece type that the composite cannot hold, or nesting deeper than
// any drawing needs fails the read and changes nothing.
HRESULT UxGeCompositeCurve2d::Read(IStream* pStream, LONG nVersion) {
    // The test comes before the counter is raised, so this early return leaves it balanced. Depths
    // 0 to 63 pass: 64 composites inside one another can be read, and the 65th is refused.
    if (readDepth >= kDeepestNesting) return STG_E_DOCFILECORRUPT;
    ++readDepth;
    // The result is kept instead of returned at once so that the counter also comes down after a
    // failed read. A count left raised would in time make this thread refuse sound records.
    const HRESULT result = com::GuardCall([&] {
        RecordReader reader(pStream);
        LONG count = 0;
        // Each piece takes at least its type code and an end marker.
        reader.Count(count, kMinI4Bytes + 3);
        CurveList read;
        for (LONG i = 0; reader.Ok() && i < count; ++i) {
            LONG code = -1;
            reader.I4(code);
            if (!reader.Ok()) break;
            auto piece = CreatePieceOfType(code);
            const auto persist = piece.As<IPersistObject>();
            if (!persist) {
                reader.Fail(STG_E_DOCFILECORRUPT);
                break;
            }
            reader.Nested([&](IStream* stream) { return persist->Read(stream, nVersion); });
            // The piece is added even when its nested read failed; the loop then ends, and the
            // check after it discards the whole list.
            read.push_back(std::move(piece));
        }
        reader.End();
        if (reader.Ok()) pieces_ = std::move(read);
        return reader.Result();
    });
    --readDepth;
    return result;
}

double UxGeCompositeCurve2d::TotalParam() const {
    // Summed afresh on each call: callers can hold the same curve objects and change them without
    // this composite knowing, so a stored sum could go stale.
    double total = 0.0;
    for (const auto& piece : pieces_) total += TotalParamOf(piece.Get());
    return total;
}

HRESULT UxGeCompositeCurve2d::WithCurve(const CurveQuery& query) {
    return com::GuardCall([&] {
        // The conversion can give nothing, so a query must accept null. The converted curve is
        // held by this local variable, and a query must not keep the pointer after it returns.
        const auto converted = ConvertUxCurveToAcGe(AsCurve());
        return query(converted.get());
    });
}

HRESULT UxGeCompositeCurve2d::CopyFieldsInto(UxGeCompositeCurve2d& copy) const {
    // The clone gets its own copies of the curves, so later changes to either composite do not
    // reach the other.
    return CopyAll(pieces_, &copy.pieces_);
}

}  // namespace ux
