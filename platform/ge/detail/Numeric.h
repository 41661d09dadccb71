#pragma once
// Small numerical tools shared by the curve classes: angle reduction, adaptive quadrature and
// one-dimensional minimisation.
#include <functional>
#include <limits>

#include "platform/base/Angles.h"

namespace ge::detail {

using platform::kPi;
using platform::kTwoPi;
// The answer of a query that has none: an index out of range, a curve without points.
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The angle reduced to [0, 2π); a non-finite angle gives NaN.
double NormalizeAngle(double angle);

// ∫ f over [a, b] by adaptive Gauss–Kronrod (7/15 points) to about the given absolute error;
// the subdivision depth is bounded, so a misbehaving integrand costs time but never hangs.
double Integrate(const std::function<double(double)>& f, double a, double b, double absTol);

// The argument of the smallest value of f on [a, b] (Brent's method on a bracket).
double MinimizeOnInterval(const std::function<double(double)>& f, double a, double b, double xTol);

}  // namespace ge::detail
