#pragma once
// Helpers for the tests of the circular arc, the elliptical arc and the Bezier chain: making them
// by class identifier and reading their points along the parameter.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <numbers>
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

// The number a getter writes, after checking that it succeeds.
inline double Read(std::function<HRESULT(double*)> get) {
    double value = NAN;
    EXPECT_EQ(get(&value), S_OK);
    return value;
}

inline double LengthOf(IUxGeCurve2d* curve) {
    double length = NAN;
    EXPECT_EQ(curve->get_length(&length), S_OK);
    return length;
}

inline double Distance(Xy a, Xy b) { return std::hypot(a.x - b.x, a.y - b.y); }

struct Ellipse {
    Xy center;
    double rotate, major, minor, start, end;
    bool clockwise;
};

inline com::ComPtr<IUxGeEllipArc2d> MakeEllipse(const Ellipse& e) {
    return MakeEllipArc(e.center, e.rotate, e.major, e.minor, e.start, e.end, e.clockwise);
}

// An eccentric, turned arc of each direction, a full ellipse, and one with stored angles far
// outside [0, 2π).
inline const Ellipse kEllipses[] = {
    {{1, -2}, 0.7, 3, 1, 0.4, 2.9, false},
    {{1, -2}, 0.7, 3, 1, 0.4, 2.9, true},
    {{-5, 4}, -1.2, 2, 5, 0, 2 * std::numbers::pi, false},
    {{0, 0}, 2.5, 250, 150, 20.1, 17.3, true},
};

inline std::string Describe(const Ellipse& e) {
    std::ostringstream text;
    text << "ellipse " << e.major << "×" << e.minor << " turned " << e.rotate << " from " << e.start << " to " << e.end
         << (e.clockwise ? " clockwise" : " counter-clockwise");
    return text.str();
}

inline std::vector<Xy> ControlPoints(IUxGeBezier* bezier) {
    std::vector<Xy> points;
    LONG count = 0;
    EXPECT_EQ(bezier->GetCount(&count), S_OK);
    for (LONG i = 0; i < count; ++i) {
        com::ComPtr<IUxGePoint2d> point;
        EXPECT_EQ(bezier->GetPoint(i, point.Put()), S_OK);
        points.push_back(PointValue(point.Get()));
    }
    return points;
}

// Two curved segments and one straight one, with a stray point behind them.
inline const std::vector<Xy> kChain = {{0, 0}, {1, 2}, {3, 2}, {4, 0}, {5, -2}, {7, -1},
                                       {8, 1}, {8, 1}, {9, 3}, {9, 3}, {42, 42}};

}  // namespace core_test
