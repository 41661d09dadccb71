/*
 * Keeps the two bounds of a parameter range together with flags telling whether each is finite.
 * The flags, not the values, decide which sides contains() and clamp() test, so bounds should
 * change only through the setters.
 */
#include "platform/ge/Interval.h"

#include <algorithm>
#include <cmath>

namespace ge {

Interval::Interval(double lower, double upper, double tol) : tol_(tol) { set(lower, upper); }

void Interval::set(double lower, double upper) {
    if (lower > upper) std::swap(lower, upper);
    setLower(lower);
    setUpper(upper);
}

void Interval::setLower(double lower) {
    lower_ = lower;
    boundedBelow_ = std::isfinite(lower);
}

void Interval::setUpper(double upper) {
    upper_ = upper;
    boundedAbove_ = std::isfinite(upper);
}

void Interval::setUnbounded() {
    lower_ = -std::numeric_limits<double>::infinity();
    upper_ = std::numeric_limits<double>::infinity();
    boundedBelow_ = boundedAbove_ = false;
}

double Interval::length() const { return isBounded() ? upper_ - lower_ : std::numeric_limits<double>::infinity(); }

bool Interval::contains(double value) const {
    const double t = std::fabs(tol_);
    if (boundedBelow_ && !(value >= lower_ - t)) return false;
    if (boundedAbove_ && !(value <= upper_ + t)) return false;
    // On an unbounded interval both tests above are skipped, so NaN has to be turned away here.
    return !std::isnan(value);
}

double Interval::clamp(double value) const {
    // The tolerance plays no part: a value contains() accepts just below the bound is still moved
    // onto it.
    if (boundedBelow_ && value < lower_) return lower_;
    if (boundedAbove_ && value > upper_) return upper_;
    return value;
}

}  // namespace ge
