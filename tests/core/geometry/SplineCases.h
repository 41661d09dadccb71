#pragma once
// Splines of every kind the NURBS curve takes, and reading its samples back.
#include <cmath>
#include <string>
#include <vector>

#include "tests/core/CoreTestSupport.h"
#include "tests/core/geometry/CurveTestSupport.h"

namespace core_test {
struct Spline {
    const char* name;
    int degree;
    std::vector<double> knots;
    std::vector<Xy> points;
};

inline std::vector<Xy> Wave(int count) {
    std::vector<Xy> points;
    for (int i = 0; i < count; ++i) points.push_back({static_cast<double>(i), 5 * std::sin(i * 0.7)});
    return points;
}

inline std::vector<double> Clamped(int degree, std::vector<double> inner, double first = 0, double last = 1) {
    std::vector<double> knots(static_cast<size_t>(degree) + 1, first);
    knots.insert(knots.end(), inner.begin(), inner.end());
    knots.insert(knots.end(), static_cast<size_t>(degree) + 1, last);
    return knots;
}

inline const Spline kCubicFourPoints = {"ClampedCubicFourPoints", 3, Clamped(3, {}), {{0, 0}, {1, 3}, {4, -2}, {6, 1}}};

inline const std::vector<Spline> kSplines = {
    kCubicFourPoints,
    {"ClampedCubicInnerKnots", 3, Clamped(3, {0.2, 0.7}), {{0, 0}, {1, 4}, {3, 5}, {5, 1}, {7, 3}, {9, 0}}},
    {"ClampedCubicDoubleKnot", 3, Clamped(3, {0.5, 0.5}), {{0, 0}, {1, 4}, {3, 5}, {5, 1}, {7, 3}, {9, 0}}},
    {"ClampedCubicShiftedRange", 3, Clamped(3, {12}, 10, 15), {{0, 0}, {2, 2}, {4, -1}, {6, 3}, {8, 0}}},
    {"Polygon", 1, {0, 0, 1, 2, 3, 3}, {{0, 0}, {2, 1}, {3, -1}, {5, 0}}},
    {"ClampedQuadratic", 2, Clamped(2, {1, 2}, 0, 3), {{0, 0}, {1, 2}, {3, 3}, {4, 1}, {6, 2}}},
    {"UnclampedUniformCubic", 3, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {{0, 0}, {1, 3}, {3, 4}, {5, 1}, {7, 2}}},
    {"ClampedQuintic", 5, Clamped(5, {0.3, 0.6}), Wave(8)},
    // A high degree must not make the evaluation take exponential time.
    {"Degree30", 30, Clamped(30, {}), Wave(31)},
};

inline com::ComPtr<IUxGeNurbCurve2d> MakeNurbs(const Spline& spline) {
    auto curve = Make<IUxGeNurbCurve2d>(CLSID_UxGeNurbCurve2d);
    EXPECT_EQ(curve->set(spline.degree, MakeDoubles(spline.knots).Get(), MakePointArray(spline.points).Get()), S_OK)
        << spline.name;
    return curve;
}

inline std::vector<Xy> SamplesOf(IUxGeNurbCurve2d* curve, LONG count) {
    com::ComPtr<IUxGePoint2dArray> samples;
    EXPECT_EQ(com::ComPtr<IUxGeNurbCurve2d>(curve).As<IUxGeCurve2d>()->getSamplePoints(count, samples.Put()), S_OK);
    return PointsOf(samples.Get());
}

// The parameters of the samples: equal steps over the spline's range, from knot `degree` to
// knot n (the first and last knots of a clamped spline).
inline std::vector<double> SampleParams(const Spline& spline, int count) {
    const double first = spline.knots[spline.degree], last = spline.knots[spline.points.size()];
    std::vector<double> params;
    for (int i = 0; i < count; ++i) params.push_back(first + (last - first) * i / (count - 1));
    return params;
}

}  // namespace core_test
