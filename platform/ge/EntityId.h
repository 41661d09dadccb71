#pragma once
// Kind codes of the geometry entities. The curve codes are fixed by the code that stores and
// tests them: 10 circular arc, 16 elliptical arc, 22 line segment, 34 polyline, 36 NURBS curve,
// 46 composite curve; in 3-D 11 circular arc, 23 line segment, 40 polyline, 47 composite curve.
// The abstract kinds in between let isKindOf answer for a kind or one of its bases.

namespace ge {

enum class EntityId : int {
    kEntity2d = 0,
    kEntity3d = 1,
    kPointEnt2d = 2,
    kPointEnt3d = 3,
    kCircArc2d = 10,
    kCircArc3d = 11,
    kCurve2d = 14,
    kCurve3d = 15,
    kEllipArc2d = 16,
    kLine2d = 18,
    kLinearEnt2d = 20,
    kLinearEnt3d = 21,
    kLineSeg2d = 22,
    kLineSeg3d = 23,
    kPlanarEnt = 24,
    kPlane = 25,
    kRay2d = 26,
    kSurface = 28,
    kSplineEnt2d = 33,
    kPolyline2d = 34,
    kNurbCurve2d = 36,
    kSplineEnt3d = 39,
    kPolyline3d = 40,
    kCompositeCrv2d = 46,
    kCompositeCrv3d = 47,
};

// Whether an entity of kind `actual` is of kind `query` or derives from it.
bool IsKindOf(EntityId actual, EntityId query);

}  // namespace ge
