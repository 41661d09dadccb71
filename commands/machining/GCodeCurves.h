#pragma once
// The curves of the G-code path entity: which kinds it holds and how it copies them, and what
// it measures and tests of each in the XY plane (z is carried but plays no part, except that
// polylines are hit-tested by projection along the z axis).
//
// An arc counts as the counter-clockwise sweep from its start angle to its end angle about its
// centre, whatever its normal, reference vector or clockwise flag say: that is the arc the path
// has always been drawn, bounded and hit-tested as.
#include <memory>

#include "platform/ge/CircArc2d.h"
#include "platform/ge/CircArc3d.h"
#include "platform/ge/CompositeCurve3d.h"
#include "platform/ge/LineSeg3d.h"
#include "platform/ge/Polyline3d.h"

namespace kestrix {

// A copy of a polyline, line segment or circular arc, or of a composite rebuilt from copies of
// its members of those kinds; null for a curve of any other kind.
ge::Curve3dPtr CopyPathCurve(const ge::Curve3d& curve);

// The 2-D arc an arc item stands for.
ge::CircArc2d PlaneArcOf(const ge::CircArc3d& arc);

// A growing XY box; the first contribution starts it.
struct PathBox {
    bool started = false;
    double xMin = 0.0;
    double xMax = 0.0;
    double yMin = 0.0;
    double yMax = 0.0;

    void Add(double x, double y);
};

// Widens the box by the curve: every fit point of a polyline, both ends of a segment, the box of
// an arc, the same for each member of a composite.
void AddCurveToBox(const ge::Curve3d& curve, PathBox& box);

// Whether (x, y) hits the curve within tol. `singlePointRule`: a polyline of one fit point is
// hit only strictly nearer than tol (top-level items); members of a composite go by projection.
bool HitsCurve(const ge::Curve3d& curve, double x, double y, double tol, bool singlePointRule = true);

}  // namespace kestrix
