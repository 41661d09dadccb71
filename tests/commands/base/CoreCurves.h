/*
 * Wraps the creation of core curves and the reading of their points, kinds and ends in short
 * functions, so that tests can write curves as plain coordinates. The builders create an object by
 * class identifier, fill it through its own interface and mostly return it as the common Curve
 * pointer. The readers go the other way and turn interface calls into XY values, reporting a
 * missing point as a test failure. Results of most interface calls are not checked here, so a
 * failed call shows up in the values a test compares.
 */
#pragma once
// Core curves made and read back through their interfaces, for the tests of the library's
// geometry code. The objects come from libUx.so, created by class identifier.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "tests/core/CoreTestSupport.h"

namespace kestrix_test {

using core_test::Make;

struct XY {
    double x, y;
    // Compares exactly, without a tolerance, and a pair holding NaN is not even equal to itself.
    // Use ExpectNear for computed coordinates.
    friend bool operator==(const XY&, const XY&) = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of XY.
// Without it a failed comparison prints raw bytes.
inline void PrintTo(const XY& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

using Points = std::vector<XY>;
using Curve = com::ComPtr<IUxGeCurve2d>;

inline com::ComPtr<IUxGePoint2d> Point(XY p) { return core_test::MakePoint(p.x, p.y); }

// A null point is reported as a failure but does not stop the test; the returned NaN pair then
// fails any later near comparison as well.
inline XY Read(IUxGePoint2d* point) {
    XY p{NAN, NAN};
    EXPECT_TRUE(point);
    if (point) point->get(&p.x, &p.y);
    return p;
}

inline Curve Line(XY s, XY e) {
    auto line = Make<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
    line->set(s.x, s.y, e.x, e.y);
    return line.As<IUxGeCurve2d>();
}

inline Curve Polyline(const Points& points) {
    auto polyline = Make<IUxGePolyline2d>(CLSID_UxGePolyline2d);
    for (const XY& p : points) polyline->Add(p.x, p.y);
    return polyline.As<IUxGeCurve2d>();
}

// A closed axis-aligned rectangle from corner (x1, y1) to corner (x2, y2).
inline Curve RectangleCurve(double x1, double y1, double x2, double y2) {
    // Five vertices: the first corner is repeated at the end, since the polyline is closed by its
    // points alone.
    return Polyline({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}});
}

inline Curve Bezier(const Points& points) {
    auto bezier = Make<IUxGeBezier>(CLSID_UxGeBezier);
    for (const XY& p : points) bezier->Add(p.x, p.y);
    return bezier.As<IUxGeCurve2d>();
}

// Returns the arc's own interface for callers that need it; Arc wraps the same object as a Curve.
// Angles are in radians, and for a clockwise arc the end is normally below the start, such as 0 to
// -pi/2.
inline com::ComPtr<IUxGeCircArc2d> CircArc(XY center, double radius, double start, double end, bool clockwise) {
    auto arc = Make<IUxGeCircArc2d>(CLSID_UxGeCircArc2d);
    EXPECT_EQ(arc->set(Point(center).Get(), radius, start, end, nullptr, clockwise ? VARIANT_TRUE : VARIANT_FALSE),
              S_OK);
    return arc;
}

inline Curve Arc(XY center, double radius, double start, double end, bool clockwise = false) {
    return CircArc(center, radius, start, end, clockwise).As<IUxGeCurve2d>();
}

inline Curve Ellipse(XY center, double major, double minor, double start, double end, double rotation = 0.0,
                     bool clockwise = false) {
    auto ellipse = Make<IUxGeEllipArc2d>(CLSID_UxGeEllipArc2d);
    ellipse->setCenterAxisAngle(Point(center).Get(), rotation, major, minor, start, end,
                                clockwise ? VARIANT_TRUE : VARIANT_FALSE);
    return ellipse.As<IUxGeCurve2d>();
}

inline com::ComPtr<IUxGeCompositeCurve2d> Composite(std::initializer_list<Curve> members) {
    auto composite = Make<IUxGeCompositeCurve2d>(CLSID_UxGeCompositeCurve2d);
    for (const Curve& member : members) {
        // The answer of AddCurve is not looked at. A refused member shows only as a missing entry
        // when the composite is read back.
        VARIANT_BOOL added = VARIANT_FALSE;
        composite->AddCurve(member.Get(), &added);
    }
    return composite;
}

// The entity must not be null. UxEnvelopeType is what remains if get_type writes nothing, and some
// tests use it to stand for no curve.
inline UXGEOTYPE Kind(IUxGeEntity2d* entity) {
    UXGEOTYPE kind = UxEnvelopeType;
    entity->get_type(&kind);
    return kind;
}

// Lists the direct members only: a nested composite appears as one entry of its own kind.
inline std::vector<UXGEOTYPE> Kinds(IUxGeCompositeCurve2d* composite) {
    LONG count = 0;
    composite->GetCount(&count);
    std::vector<UXGEOTYPE> kinds;
    for (LONG i = 0; i < count; ++i) {
        Curve member;
        composite->GetCurve(i, member.Put());
        kinds.push_back(Kind(member.Get()));
    }
    return kinds;
}

inline XY Start(IUxGeCurve2d* curve) {
    com::ComPtr<IUxGePoint2d> point;
    // The flag is not evaluated, because Read already reports a point that was not handed out.
    VARIANT_BOOL has = VARIANT_FALSE;
    curve->hasStartPoint(point.Put(), &has);
    return Read(point.Get());
}

inline XY End(IUxGeCurve2d* curve) {
    com::ComPtr<IUxGePoint2d> point;
    VARIANT_BOOL has = VARIANT_FALSE;
    curve->hasEndPoint(point.Put(), &has);
    return Read(point.Get());
}

inline Points PointsOf(IUxGePoint2dArray* array) {
    LONG count = 0;
    array->GetCount(&count);
    Points points(static_cast<size_t>(count));
    for (LONG i = 0; i < count; ++i) array->GetAtXY(i, &points[i].x, &points[i].y);
    return points;
}

// Every point of a list read through its count and its point at an index.
template <class List>
Points ReadPoints(List* list, HRESULT (List::*count)(LONG*), HRESULT (List::*pointAt)(LONG, IUxGePoint2d**)) {
    // The two member pointers let one loop serve interfaces whose methods are named differently,
    // such as GetCount with GetPoint and numFitPoints with fitPointAt. The list must not be null.
    LONG n = 0;
    (list->*count)(&n);
    Points points;
    for (LONG i = 0; i < n; ++i) {
        com::ComPtr<IUxGePoint2d> point;
        (list->*pointAt)(i, point.Put());
        points.push_back(Read(point.Get()));
    }
    return points;
}

// The curve must really be a Bezier, as the converted pointer is used unchecked. The temporary
// pointers hold the object until ReadPoints has returned.
inline Points BezierPoints(IUxGeCurve2d* curve) {
    return ReadPoints(Curve(curve).As<IUxGeBezier>().Get(), &IUxGeBezier::GetCount, &IUxGeBezier::GetPoint);
}

inline Points PolylinePoints(IUxGeCurve2d* curve) {
    return ReadPoints(Curve(curve).As<IUxGePolyline2d>().Get(), &IUxGePolyline2d::numFitPoints,
                      &IUxGePolyline2d::fitPointAt);
}

inline void ExpectNear(XY actual, XY expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
}

inline void ExpectNear(const Points& actual, const Points& expected, const std::string& what) {
    // A fatal assertion leaves only this function, so the calling test goes on after a size
    // mismatch; it does keep the loop from reading past the shorter list.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i) ExpectNear(actual[i], expected[i], what + " point " + std::to_string(i));
}

}  // namespace kestrix_test
