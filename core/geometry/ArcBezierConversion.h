#pragma once
// Circular and elliptical arcs as chains of cubic Bezier segments, as they are drawn and
// machined: one piece per 30 degrees of the span (at least one; a span less than 0.01 radian
// short of a multiple of 30 degrees counts as that multiple), each fitted through the arc's
// points at 0, 1/4, 3/4 and 1 of its piece. The chain has 3m + 1 points for m pieces and runs
// the way the arc runs.
#include <optional>
#include <vector>

#include "core/geometry/EllipseMath.h"
#include "core/geometry/UxGeCircArc2d.h"
#include "core/interfaces/ArcInterfaces.h"
#include "core/interfaces/BezierInterfaces.h"
#include "platform/ge/Point2d.h"

namespace ux {

// The chain's control points; a radius below 1e-10 gives one degenerate segment, four copies of
// the centre. Nothing for values that are not finite.
std::optional<std::vector<ge::Point2d>> CircArcBezierPoints(const CircArcValues& values);
std::optional<std::vector<ge::Point2d>> EllipArcBezierPoints(const EllipArcValues& values);

// A new UxGeBezier holding the chain: E_POINTER for a null result pointer; the result is set to
// null first; a null arc gives S_OK and null; an arc whose values are not finite gives
// E_INVALIDARG.
HRESULT ConvertCircArcToBezier(IUxGeCircArc2d* arc, IUxGeBezier** result);
HRESULT ConvertEllipArcToBezier(IUxGeEllipArc2d* arc, IUxGeBezier** result);

}  // namespace ux
