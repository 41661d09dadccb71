/*
 * Turns stored tolerances into the finite, non-negative limits that comparisons use, and defines
 * the shared default tolerance.
 */
#include "platform/ge/Tol.h"

#include <cmath>

namespace ge {

namespace {
double Usable(double value) { return std::isfinite(value) ? std::fabs(value) : 0.0; }
}  // namespace

double Tol::pointTolerance() const { return Usable(equalPoint_); }
double Tol::vectorTolerance() const { return Usable(equalVector_); }

Tol Context::gTol;

}  // namespace ge
