/*
 * Carries geometry between this library's objects and platform/ge by value, choosing a builder
 * from a type code. Going out, ConvertUxCurveToAcGe asks the curve for its code, and a helper then
 * gets the matching interface, reads the fields into plain values and builds a new platform/ge
 * curve from them. Coming back, CreateUxCurveFromAcGe switches on the platform/ge kind, makes an
 * empty object and lets it fill itself from the source. The conversions answer null when a step
 * fails, so callers test the pointer and learn no reason.
 */
#include "core/geometry/GeometryBridge.h"

#include <vector>

#include "core/geometry/CompositeBridge.h"
#include "core/geometry/UxGeBezier.h"
#include "core/geometry/UxGeBound2d.h"
#include "core/geometry/UxGeCircArc2d.h"
#include "core/geometry/UxGeCompositeCurve2d.h"
#include "core/geometry/UxGeEllipArc2d.h"
#include "core/geometry/UxGeLineSeg2d.h"
#include "core/geometry/UxGePoint2d.h"
#include "core/geometry/UxGePolyline2d.h"
#include "core/geometry/collections/Set.h"
#include "core/interfaces/ArcInterfaces.h"
#include "core/interfaces/LineSegInterfaces.h"
#include "core/interfaces/PolylineInterfaces.h"
#include "platform/ge/CircArc2d.h"
#include "platform/ge/EllipArc2d.h"
#include "platform/ge/LineSeg2d.h"
#include "platform/ge/Polyline2d.h"

namespace ux {

ge::Tol GetDefaultAcGeTol() { return ge::Tol(kDefaultTolerance, kDefaultTolerance); }

Tolerance GetDefaultTolPair() { return Tolerance{kDefaultTolerance, kDefaultTolerance}; }

// Both numbers come from one ReadTolerance call, and their order in the constructor matters: the
// point tolerance first, then the vector tolerance.
ge::Tol MakeAcGeTol(IUxGeTol* tol) {
    const Tolerance values = ReadTolerance(tol);
    return ge::Tol(values.equalPoint, values.equalVector);
}

std::vector<ge::Point2d> ToAcGePoints(std::span<const ge::Point2d> points) {
    std::vector<ge::Point2d> converted;
    converted.reserve(points.size());
    for (const ge::Point2d& p : points) converted.push_back(ToAcGePoint(p));
    return converted;
}

std::vector<ge::Point2d> FromAcGePoints(std::span<const ge::Point2d> points) {
    std::vector<ge::Point2d> converted;
    converted.reserve(points.size());
    for (const ge::Point2d& p : points) converted.push_back(FromAcGePoint(p));
    return converted;
}

// On failure *result keeps its old value and the code from ReadPoint goes back unchanged, so a
// caller must test the HRESULT before using the point.
HRESULT MakeAcGePoint(IUxGePoint2d* point, ge::Point2d* result) {
    ge::Point2d xy;
    const HRESULT hr = ReadPoint(point, &xy);
    if (SUCCEEDED(hr)) *result = ToAcGePoint(xy);
    return hr;
}

namespace {

// T must derive from IUxGeEntity2d; the static_cast picks that base without a QueryInterface. The
// returned pointer holds its own reference, so the object outlives the local one that made it.
template <class T>
com::ComPtr<IUxGeEntity2d> NewEntity() {
    const com::ComPtr<T> object = com::MakeObject<T>();
    return object ? com::ComPtr<IUxGeEntity2d>(static_cast<IUxGeEntity2d*>(object.Get())) : nullptr;
}

}  // namespace

// The switch has no default, so a compiler that checks enum switches can point out a new type code
// without a row here.
com::ComPtr<IUxGeEntity2d> CreateGeometryByType(UXGEOTYPE type) {
    switch (type) {
    case UxPointEnt2dType:
        return NewEntity<UxGePoint2d>();
    case UxLine2dType:
        return NewEntity<UxGeLineSeg2d>();
    case UxPolyline2dType:
        return NewEntity<UxGePolyline2d>();
    case UxEnvelopeType:
        return NewEntity<UxGeBound2d>();
    case UxCircArc2dType:
        return NewEntity<UxGeCircArc2d>();
    case UxEllipArc2dType:
        return NewEntity<UxGeEllipArc2d>();
    case UxBezierCurve2dType:
        return NewEntity<UxGeBezier>();
    case UxCompositeCurve2dType:
        return NewEntity<UxGeCompositeCurve2d>();
    // A stored NURBS curve is not recreated from its code.
    case UxNurbCurve2dType:
        return nullptr;
    }
    // Reached by a number cast to UXGEOTYPE that matches none of the codes, such as one read from
    // stored data.
    return nullptr;
}

com::ComPtr<ISet> CreateSetObject() {
    const com::ComPtr<Set> set = com::MakeObject<Set>();
    return set ? com::ComPtr<ISet>(set.Get()) : nullptr;
}

namespace {

// The type code alone is not relied on: an object that reports a line but does not give the line
// segment interface ends as null, as does one whose ends cannot be read. The other helpers below
// follow the same pattern.
std::unique_ptr<ge::Curve2d> LineSegToAcGe(IUxGeCurve2d* curve) {
    const auto segment = com::ComPtr<IUxGeCurve2d>(curve).As<IUxGeLineSeg2d>();
    ge::Point2d start, end;
    if (!segment || FAILED(ReadLineSegEnds(segment.Get(), &start, &end))) return nullptr;
    return std::make_unique<ge::LineSeg2d>(ToAcGePoint(start), ToAcGePoint(end));
}

std::unique_ptr<ge::Curve2d> PolylineToAcGe(IUxGeCurve2d* curve) {
    const auto polyline = com::ComPtr<IUxGeCurve2d>(curve).As<IUxGePolyline2d>();
    std::vector<ge::Point2d> points;
    if (!polyline || FAILED(ReadPolylinePoints(polyline.Get(), &points))) return nullptr;
    return std::make_unique<ge::Polyline2d>(ToAcGePoints(points));
}

std::unique_ptr<ge::Curve2d> CircArcToAcGe(IUxGeCurve2d* curve) {
    const auto arc = com::ComPtr<IUxGeCurve2d>(curve).As<IUxGeCircArc2d>();
    CircArcValues values;
    if (!arc || FAILED(ReadCircArc(arc.Get(), &values))) return nullptr;
    // The values may describe no arc that platform/ge can hold; the empty result then becomes null
    // instead of being dereferenced.
    auto converted = MakeAcGeCircArc(values);
    return converted ? std::make_unique<ge::CircArc2d>(*converted) : nullptr;
}

std::unique_ptr<ge::Curve2d> EllipArcToAcGe(IUxGeCurve2d* curve) {
    const auto arc = com::ComPtr<IUxGeCurve2d>(curve).As<IUxGeEllipArc2d>();
    EllipArcValues values;
    if (!arc || FAILED(ReadEllipArc(arc.Get(), &values))) return nullptr;
    auto converted = MakeAcGeEllipArc(values);
    return converted ? std::make_unique<ge::EllipArc2d>(*converted) : nullptr;
}

// T is the class to create and GeCurve the platform/ge class it is filled from. The downcast is
// unchecked, so a caller must have matched curve.type() to GeCurve first, as the switch in
// CreateUxCurveFromAcGe does; a wrong pairing is undefined behaviour.
template <class T, class GeCurve>
com::ComPtr<IUxGeCurve2d> NewCurveFrom(const ge::Curve2d& curve) {
    const com::ComPtr<T> object = com::MakeObject<T>();
    if (!object) return nullptr;
    object->SetFromAcGe(static_cast<const GeCurve&>(curve));
    return com::ComPtr<IUxGeCurve2d>(static_cast<IUxGeCurve2d*>(object.Get()));
}

}  // namespace

// Null and a failed get_type are turned away before the switch, since type would otherwise hold
// only its zero initial value and could select a wrong row.
std::unique_ptr<ge::Curve2d> ConvertUxCurveToAcGe(IUxGeCurve2d* curve) {
    UXGEOTYPE type{};
    if (!curve || FAILED(curve->get_type(&type))) return nullptr;
    switch (type) {
    case UxLine2dType:
        return LineSegToAcGe(curve);
    case UxPolyline2dType:
        return PolylineToAcGe(curve);
    case UxCircArc2dType:
        return CircArcToAcGe(curve);
    case UxEllipArc2dType:
        return EllipArcToAcGe(curve);
    case UxCompositeCurve2dType:
        return CompositeToAcGe(curve);
    // No platform/ge counterpart.
    case UxPointEnt2dType:
    case UxNurbCurve2dType:
    case UxBezierCurve2dType:
    case UxEnvelopeType:
        return nullptr;
    }
    return nullptr;
}

// Each row pairs one of our classes with the platform/ge class of that kind, and the two must stay
// in step because NewCurveFrom casts without checking. The source is only read; the new object
// belongs to the caller.
com::ComPtr<IUxGeCurve2d> CreateUxCurveFromAcGe(const ge::Curve2d* curve) {
    if (!curve) return nullptr;
    switch (curve->type()) {
    case ge::EntityId::kLineSeg2d:
        return NewCurveFrom<UxGeLineSeg2d, ge::LineSeg2d>(*curve);
    case ge::EntityId::kPolyline2d:
        return NewCurveFrom<UxGePolyline2d, ge::Polyline2d>(*curve);
    case ge::EntityId::kCircArc2d:
        return NewCurveFrom<UxGeCircArc2d, ge::CircArc2d>(*curve);
    case ge::EntityId::kEllipArc2d:
        return NewCurveFrom<UxGeEllipArc2d, ge::EllipArc2d>(*curve);
    case ge::EntityId::kCompositeCrv2d:
        return CompositeFromAcGe(static_cast<const ge::CompositeCurve2d&>(*curve));
    default:
        return nullptr;
    }
}

com::ComPtr<IUxGeCurve2d> ConvertAcGeToUxCurve(const ge::Curve2d* curve) {
    return curve ? CreateUxCurveFromAcGe(curve) : nullptr;
}

}  // namespace ux
