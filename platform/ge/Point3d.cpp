/*
 * Defines the origin constant and the 3-D point's tolerance and finiteness tests; a NaN coordinate
 * fails both.
 */
#include "platform/ge/Point3d.h"

#include <cmath>

namespace ge {

const Point3d Point3d::kOrigin{0.0, 0.0, 0.0};

bool Point3d::isEqualTo(const Point3d& p, const Tol& tol) const { return distanceTo(p) <= tol.pointTolerance(); }

bool Point3d::isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

}  // namespace ge
