#include "platform/ge/BSplineBasis.h"

#include <algorithm>
#include <cassert>

namespace ge {

namespace {

// Raises the first-order functions in values[low .. high] to the given order in place. Only the
// functions that rest on a first-order function that is 1 at u are worked; every other entry
// that a step reads must be 0.
void WorkUpwards(int order, double u, std::span<const double> knots, std::span<double> n, int low, int high) {
    const int count = static_cast<int>(knots.size());
    const auto knot = [&](int index) { return knots[static_cast<size_t>(index)]; };
    for (int k = 2; k <= order && high >= 0; ++k) {
        low = std::max(0, low - 1);
        // Ascending, so that n[i + 1] still holds order k − 1 when n[i] is replaced.
        for (int i = low; i <= high; ++i) {
            double result = 0.0;
            if (i + k < count) {
                const double left = knot(i + k - 1) - knot(i);
                if (left != 0.0) {
                    const double alpha = (u - knot(i)) / left;
                    if (alpha != 0.0) result += alpha * n[static_cast<size_t>(i)];
                }
                const double right = knot(i + k) - knot(i + 1);
                if (right != 0.0) {
                    const double beta = (knot(i + k) - u) / right;
                    if (beta != 0.0) result += beta * n[static_cast<size_t>(i) + 1];
                }
            }
            n[static_cast<size_t>(i)] = result;
        }
    }
}

}  // namespace

void BSplineBasis(int order, double u, std::span<const double> knots, std::span<double> values) {
    assert(values.size() == knots.size());
    std::fill(values.begin(), values.end(), 0.0);
    const int count = static_cast<int>(knots.size());
    int low = count, high = -1;
    for (int i = 0; i + 1 < count; ++i) {
        if (knots[static_cast<size_t>(i)] <= u && u < knots[static_cast<size_t>(i) + 1]) {
            values[static_cast<size_t>(i)] = 1.0;
            low = std::min(low, i);
            high = i;
        }
    }
    WorkUpwards(order, u, knots, values, low, high);
}

void BSplineBasisOnSpan(int order, int span, double u, std::span<const double> knots, std::span<double> values) {
    assert(values.size() == knots.size() && span >= 0 && span < static_cast<int>(knots.size()));
    const size_t first = static_cast<size_t>(std::max(0, span - order + 1));
    const size_t last = std::min(static_cast<size_t>(span) + 1, values.size() - 1);
    std::fill(values.begin() + static_cast<std::ptrdiff_t>(first),
              values.begin() + static_cast<std::ptrdiff_t>(last) + 1, 0.0);
    values[static_cast<size_t>(span)] = 1.0;
    WorkUpwards(order, u, knots, values, span, span);
}

}  // namespace ge
