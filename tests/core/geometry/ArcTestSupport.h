#pragma once
// Helpers for the tests of the circular arc, the elliptical arc and the Bezier chain: making them
// by class identifier, reading their points along the parameter, and asking scipy for lengths.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/core/CoreTestSupport.h"
#include "tests/core/geometry/CurveTestSupport.h"

namespace core_test {

inline com::ComPtr<IUxGeCircArc2d> MakeCircArc(Xy center, double radius, double start, double end, bool clockwise) {
    auto arc = Make<IUxGeCircArc2d>(CLSID_UxGeCircArc2d);
    if (arc) {
        EXPECT_EQ(arc->set(MakePoint(center.x, center.y).Get(), radius, start, end, nullptr,
                           clockwise ? VARIANT_TRUE : VARIANT_FALSE),
                  S_OK);
    }
    return arc;
}

inline com::ComPtr<IUxGeEllipArc2d> MakeEllipArc(Xy center, double rotate, double major, double minor, double start,
                                                double end, bool clockwise) {
    auto arc = Make<IUxGeEllipArc2d>(CLSID_UxGeEllipArc2d);
    if (arc) {
        EXPECT_EQ(arc->setCenterAxisAngle(MakePoint(center.x, center.y).Get(), rotate, major, minor, start, end,
                                          clockwise ? VARIANT_TRUE : VARIANT_FALSE),
                  S_OK);
    }
    return arc;
}

inline com::ComPtr<IUxGeBezier> MakeBezier(const std::vector<Xy>& points) {
    auto bezier = Make<IUxGeBezier>(CLSID_UxGeBezier);
    for (const Xy& p : points)
        if (bezier) bezier->Add(p.x, p.y);
    return bezier;
}

template <class I>
com::ComPtr<IUxGeCurve2d> CurveOf(const com::ComPtr<I>& object) {
    return object.template As<IUxGeCurve2d>();
}

inline Xy PointAtParam(IUxGeCurve2d* curve, double param) {
    com::ComPtr<IUxGePoint2d> point;
    EXPECT_EQ(curve->GetPointByParam(param, point.Put()), S_OK);
    return PointValue(point.Get());
}

// The points at the parameters 0, 1/8, ..., 1 of the whole range.
inline std::vector<Xy> PointsAlong(IUxGeCurve2d* curve, int steps = 8) {
    double total = 0;
    EXPECT_EQ(curve->GetTotalParam(&total), S_OK);
    std::vector<Xy> points;
    for (int i = 0; i <= steps; ++i) points.push_back(PointAtParam(curve, total * i / steps));
    return points;
}

inline double LengthOf(IUxGeCurve2d* curve) {
    double length = NAN;
    EXPECT_EQ(curve->get_length(&length), S_OK);
    return length;
}

inline double Distance(Xy a, Xy b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Runs /usr/bin/python3 with scipy on a short program that prints one number per line.
inline std::vector<double> AskScipy(const std::string& program) {
    std::vector<double> values;
    const std::string command = "/usr/bin/python3 -c \"" + program + "\"";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return values;
    double value = 0;
    while (std::fscanf(pipe, "%lf", &value) == 1) values.push_back(value);
    if (pclose(pipe) != 0) values.clear();
    return values;
}

}  // namespace core_test
