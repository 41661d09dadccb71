#pragma once
// The seam between the geometry classes of this library and the geometry library platform/ge:
// empty objects by type code, curves converted both ways, the tolerance records handed to
// platform/ge and point conversions. Geometry crosses only by value: a platform/ge object is
// built from an object's fields, used and thrown away; an object of ours is filled from the
// platform/ge object's accessors.
//
// The switches in GeometryBridge.cpp name every type code. The composite curve's rows are in
// CompositeBridge.h.
//
// Internal to the library: nothing here is reachable through the component interfaces. The
// functions may throw std::bad_alloc; the slots that call them run under com::GuardCall.
#include <memory>
#include <span>
#include <vector>

#include "core/geometry/UxGeTol.h"
#include "core/interfaces/CollectionInterfaces.h"
#include "core/interfaces/GeometryInterfaces.h"
#include "core/interfaces/PointInterfaces.h"
#include "platform/com/ComPtr.h"
#include "platform/ge/Curve2d.h"
#include "platform/ge/Point2d.h"
#include "platform/ge/Tol.h"

namespace ux {

// --- tolerance records

// 1e-10 for both values; nothing changes it at run time.
ge::Tol GetDefaultAcGeTol();
// The same default as a plain pair, for callers that need only the numbers.
Tolerance GetDefaultTolPair();
// equalPoint and equalVector read from the argument, in that order; the default for null.
ge::Tol MakeAcGeTol(IUxGeTol* tol);

// --- points

inline ge::Point2d ToAcGePoint(ge::Point2d xy) { return {xy.x, xy.y}; }
inline ge::Point2d FromAcGePoint(const ge::Point2d& point) { return {point.x, point.y}; }
std::vector<ge::Point2d> ToAcGePoints(std::span<const ge::Point2d> points);
std::vector<ge::Point2d> FromAcGePoints(std::span<const ge::Point2d> points);
// The coordinates of a point argument; E_POINTER for null.
HRESULT MakeAcGePoint(IUxGePoint2d* point, ge::Point2d* result);

// --- objects of this library

// A new object with its constructor defaults for the type code: the point, line segment,
// polyline, arcs, composite curve, Bezier chain and box.
// The NURBS curve (6) is never recreated this way; it and every unknown code give null, and so
// does a failed creation.
com::ComPtr<IUxGeEntity2d> CreateGeometryByType(UXGEOTYPE type);
// A new empty Set; null when it cannot be made.
com::ComPtr<ISet> CreateSetObject();

// --- curves

// A new platform/ge curve with the geometry of one of our curves, chosen by its type code;
// null for a curve without a platform/ge counterpart (points, boxes, NURBS and Bezier curves),
// for one whose class has no row yet, or when the curve's fields cannot be read.
std::unique_ptr<ge::Curve2d> ConvertUxCurveToAcGe(IUxGeCurve2d* curve);
// A new curve of ours with the geometry of a platform/ge curve, chosen by its kind; null for a
// null curve, a kind without a class here, or a failed creation.
com::ComPtr<IUxGeCurve2d> CreateUxCurveFromAcGe(const ge::Curve2d* curve);
// What the offsets and the file readers call: null for a null curve, else the conversion above.
com::ComPtr<IUxGeCurve2d> ConvertAcGeToUxCurve(const ge::Curve2d* curve);

}  // namespace ux
