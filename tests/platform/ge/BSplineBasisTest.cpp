#include "platform/ge/BSplineBasis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

double Basis(int i, int order, double u, const std::vector<double>& knots) {
    std::vector<double> values(knots.size());
    ge::BSplineBasis(order, u, knots, values);
    return i >= 0 && static_cast<size_t>(i) < values.size() ? values[static_cast<size_t>(i)] : 0.0;
}

TEST(BSplineBasis, FollowsCoxDeBoor) {
    const std::vector<double> uniform = {0, 1, 2, 3, 4, 5};
    struct Case {
        int i, order;
        double u;
        double expected;
    };
    const Case cases[] = {
        {0, 1, 0.0, 1},     {0, 1, 1.0, 0},    {4, 1, 5.0, 0},  // the last knot gets 0
        {0, 3, 0.5, 0.125}, {0, 3, 1.5, 0.75}, {0, 3, 2.5, 0.125},
        {0, 3, 3.0, 0},     {3, 3, 1.0, 0},  // beyond the knot array
        {3, 3, 3.5, 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Basis(c.i, c.order, c.u, uniform), c.expected) << c.i << " " << c.order << " " << c.u;
    // Coincident knots: no division by zero, and the functions still sum to one inside.
    const std::vector<double> clamped = {0, 0, 0, 0, 0.5, 0.5, 1, 1, 1, 1};
    for (const double u : {0.0, 0.2, 0.5, 0.7, 0.999}) {
        double sum = 0;
        for (int i = 0; i < 6; ++i) {
            const double n = Basis(i, 4, u, clamped);
            EXPECT_TRUE(std::isfinite(n));
            sum += n;
        }
        EXPECT_NEAR(sum, 1, 1e-12) << u;
    }
}

// Inside a span both give the same numbers; on the span's closing knot only the span's own
// piece still has them.
TEST(BSplineBasis, OnASpanItIsThatSpansPiece) {
    const std::vector<double> knots = {0, 0, 0, 0, 0.2, 0.7, 1, 1, 1, 1};
    for (const double u : {0.0, 0.1, 0.2, 0.45, 0.69}) {
        const int span = u < 0.2 ? 3 : 4;
        std::vector<double> full(knots.size()), piece(knots.size());
        ge::BSplineBasis(4, u, knots, full);
        ge::BSplineBasisOnSpan(4, span, u, knots, piece);
        for (int i = span - 3; i <= span; ++i) EXPECT_EQ(piece[i], full[i]) << u << " " << i;
    }
    std::vector<double> atEnd(knots.size());
    ge::BSplineBasisOnSpan(4, 5, 1.0, knots, atEnd);
    EXPECT_DOUBLE_EQ(atEnd[5], 1.0);  // a clamped spline ends on its last control point
    EXPECT_DOUBLE_EQ(atEnd[2] + atEnd[3] + atEnd[4], 0.0);
}

}  // namespace
