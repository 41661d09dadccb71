/*
 * Converts a composite curve to platform/ge and back, one member at a time. Each direction picks a
 * converter by the member's type: Bezier chains and NURBS curves are handled here, everything else
 * goes to the general bridge. A converter answers null for a member it cannot translate, and the
 * loops skip nulls, so a result can hold fewer members than its source without any error being
 * reported.
 */
#include "core/geometry/CompositeBridge.h"

#include <vector>

#include "core/geometry/BezierMath.h"
#include "core/geometry/CurveQueries.h"
#include "core/geometry/GeometryBridge.h"
#include "core/geometry/SplineMath.h"
#include "core/geometry/UxGeBezier.h"
#include "core/geometry/UxGeCompositeCurve2d.h"
#include "core/geometry/UxGeNurbCurve2d.h"
#include "platform/ge/KnotVector.h"
#include "platform/ge/NurbCurve2d.h"

namespace ux {

namespace {

std::unique_ptr<ge::Curve2d> BezierToAcGe(IUxGeCurve2d* piece) {
    const auto chain = com::ComPtr<IUxGeCurve2d>(piece).As<IUxGeBezier>();
    std::vector<ge::Point2d> points;
    if (!chain || FAILED(ReadBezierPoints(chain.Get(), &points))) return nullptr;
    return bezier::ConvertBezierToAcGe(points);
}

std::unique_ptr<ge::Curve2d> NurbsToAcGe(IUxGeCurve2d* piece) {
    // Degree, knots and control points are read from the class, not the interface, so a piece
    // implemented by another class gives null and is left out.
    const auto* nurbs = dynamic_cast<const UxGeNurbCurve2d*>(piece);
    if (!nurbs || !nurbs->HasSpline()) return nullptr;
    auto converted = std::make_unique<ge::NurbCurve2d>();
    const bool valid =
        converted->set(nurbs->Degree(), ge::KnotVector(nurbs->Knots()), ToAcGePoints(nurbs->ControlPoints()));
    return valid ? std::move(converted) : nullptr;
}

std::unique_ptr<ge::Curve2d> MemberToAcGe(IUxGeCurve2d* piece) {
    // A type that cannot be read is replaced by one that matches neither case, which sends the
    // piece to the general bridge.
    switch (TypeOf(piece).value_or(UxPointEnt2dType)) {
    case UxBezierCurve2dType:
        return BezierToAcGe(piece);
    case UxNurbCurve2dType:
        return NurbsToAcGe(piece);
    default:
        return ConvertUxCurveToAcGe(piece);
    }
}

// A cubic spline without weights is a Bezier chain, one segment per knot span.
com::ComPtr<IUxGeCurve2d> BezierFromAcGe(const ge::NurbCurve2d& nurbs) {
    if (nurbs.degree() != 3 || nurbs.isRational() || !nurbs.isValid()) return nullptr;
    std::vector<ge::Point2d> controlPoints;
    for (int i = 0; i < nurbs.numControlPoints(); ++i) controlPoints.push_back(nurbs.controlPointAt(i));
    auto points = ConvertCubicBSplineToBezierPoints(FromAcGePoints(controlPoints), nurbs.knots().values());
    com::ComPtr<IUxGeCurve2d> chain;
    if (points.empty() || FAILED(UxGeBezier::Create(std::move(points), chain.Put()))) return nullptr;
    return chain;
}

com::ComPtr<IUxGeCurve2d> MemberFromAcGe(const ge::Curve2d& member) {
    // NURBS members never reach the general bridge, so one that BezierFromAcGe refuses, say of
    // degree 2, is left out of the composite.
    if (member.type() == ge::EntityId::kNurbCurve2d) return BezierFromAcGe(static_cast<const ge::NurbCurve2d&>(member));
    return CreateUxCurveFromAcGe(&member);
}

}  // namespace

std::unique_ptr<ge::Curve2d> CompositeToAcGe(IUxGeCurve2d* composite) {
    CurveList pieces;
    const auto ours = com::ComPtr<IUxGeCurve2d>(composite).As<IUxGeCompositeCurve2d>();
    if (!ours || FAILED(ReadCompositePieces(ours.Get(), &pieces))) return nullptr;
    std::vector<ge::CurvePtr> members;
    for (const auto& piece : pieces)
        if (auto member = MemberToAcGe(piece.Get())) members.push_back(std::move(member));
    if (members.empty()) return nullptr;
    // Counts converted members, not pieces: three pieces of which two gave null return the bare
    // third curve.
    if (members.size() == 1) return std::move(members.front());
    return std::make_unique<ge::CompositeCurve2d>(std::move(members));
}

com::ComPtr<IUxGeCurve2d> CompositeFromAcGe(const ge::CompositeCurve2d& composite) {
    CurveList pieces;
    for (const ge::CurvePtr& member : composite.curves())
        if (auto piece = member ? MemberFromAcGe(*member) : nullptr) pieces.push_back(std::move(piece));
    com::ComPtr<IUxGeCurve2d> result;
    return SUCCEEDED(UxGeCompositeCurve2d::Create(std::move(pieces), result.Put())) ? result : nullptr;
}

}  // namespace ux
