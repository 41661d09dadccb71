#pragma once
// What the circular and the elliptical arc share: the angle bookkeeping, the direction flag of
// their records and their end points. Both keep their start
// and end angles as they were set, in any range, and a direction flag; the extent they describe
// is the normalised pair (start, end): the start angle itself, and the end angle moved by whole
// turns so that the arc runs from start to end counter-clockwise (end > start) or clockwise
// (end < start). Equal angles, or angles a whole number of turns apart, mean the full turn.
#include <numbers>

#include "core/interfaces/PointInterfaces.h"
#include "platform/base/Angles.h"
#include "platform/ge/Point2d.h"

namespace ux::arc {

using platform::kTwoPi;

struct Extent {
    double start = 0.0;
    double end = kTwoPi;

    double Sweep() const { return end - start; }
    // The angle at the arc's parameter t (0 at the start, 1 at the end).
    double AngleAt(double t) const { return start + t * (end - start); }
};

// Angles within 1e-9 of a whole number of turns apart describe the full turn; otherwise the end
// lands less than a turn from the start. Non-finite angles give a non-finite end.
Extent NormalizeAngles(double startAng, double endAng, bool clockwise);

// Closed when the sweep lies within 1e-6 of a whole, positive number of turns. A sweep near zero
// is a tiny arc, not a closed one.
bool IsClosedSweep(const Extent& extent);

// The angle in [0, 2π) that is congruent to the given one; NaN for a non-finite angle.
double ReducedAngle(double angle);

// Where an angle lies along the extent, as the arc's parameter in [0, 1]; nothing when it lies
// off the arc (angles are compared modulo whole turns).
bool ParamOfAngle(const Extent& extent, double angle, double* param);

// The direction flag of a record: the low 16 bits of the stored value, widened with their sign.
LONG FlagFromRecord(LONG stored);

// The results of the arcs' crossing slots: how many crossings there are, up to two new points
// and whether there is any.
struct Crossings {
    LONG* count;
    IUxGePoint2d** first;
    IUxGePoint2d** second;
    VARIANT_BOOL* any;

    // E_POINTER when a pointer is null; otherwise no crossing: 0, null, null and VARIANT_FALSE.
    HRESULT Clear() const;
    // n crossings (0 to 2) at the points given, each handed out as a new point; on a failure
    // the results stay cleared.
    HRESULT Report(int n, ge::Point2d a, ge::Point2d b) const;
};

// hasStartPoint and hasEndPoint of an arc, which always has both: VARIANT_TRUE and a new point.
HRESULT CreateEndPoint(ge::Point2d xy, IUxGePoint2d** point, VARIANT_BOOL* result);

}  // namespace ux::arc
