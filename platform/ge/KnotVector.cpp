/*
 * Compares, checks and reverses the knots of a spline. Lookups use the absolute value of the
 * tolerance, while isValid() compares exactly.
 */
#include "platform/ge/KnotVector.h"

#include <algorithm>
#include <cmath>

namespace ge {

int KnotVector::multiplicityAt(int i) const {
    if (i < 0 || i >= length()) return 0;
    const double tol = std::fabs(tol_);
    return static_cast<int>(
        std::count_if(knots_.begin(), knots_.end(), [&](double k) { return std::fabs(k - knots_[i]) <= tol; }));
}

std::vector<double> KnotVector::distinctKnots() const {
    std::vector<double> distinct;
    const double tol = std::fabs(tol_);
    // Each knot is measured against the last one kept, not its neighbour: with tolerance 1, the
    // knots 0, 0.6, 1.2 give 0 and 1.2. This relies on non-decreasing order.
    for (double k : knots_)
        if (distinct.empty() || k - distinct.back() > tol) distinct.push_back(k);
    return distinct;
}

bool KnotVector::isValid() const {
    for (size_t i = 0; i < knots_.size(); ++i) {
        if (!std::isfinite(knots_[i])) return false;
        if (i > 0 && knots_[i] < knots_[i - 1]) return false;
    }
    return true;
}

bool KnotVector::isOn(double knot) const {
    const double tol = std::fabs(tol_);
    return std::any_of(knots_.begin(), knots_.end(), [&](double k) { return std::fabs(k - knot) <= tol; });
}

KnotVector& KnotVector::reverse() {
    if (knots_.empty()) return *this;
    const double sum = knots_.front() + knots_.back();
    std::reverse(knots_.begin(), knots_.end());
    // Knots 0, 0, 1, 3 have sum 3 and become 0, 2, 3, 3: same range, spacing mirrored.
    for (double& k : knots_) k = sum - k;
    return *this;
}

}  // namespace ge
