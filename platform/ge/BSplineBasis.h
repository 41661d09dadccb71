#pragma once
// The B-spline basis by the Cox–de Boor recursion, worked upwards from order 1 (order = degree
// + 1), for the NURBS curve here and the spline helpers of the core alike.
#include <span>

namespace ge {

// N(i, order) at u for every i, written to values[i]; values is as long as the knots. A zero
// denominator makes its term 0 and a function that would need a knot beyond the array is 0.
// The first-order functions are 1 on the half-open spans that hold u, so knots in any order give
// what the plain recursion gives, and the last knot itself gets 0 from every function.
void BSplineBasis(int order, double u, std::span<const double> knots, std::span<double> values);

// The same recursion started from N(span, 1) = 1 alone: the polynomial piece of that span, also
// at its closing knot. Writes values[span − order + 1 .. span] (from 0 at the least).
void BSplineBasisOnSpan(int order, int span, double u, std::span<const double> knots, std::span<double> values);

}  // namespace ge
