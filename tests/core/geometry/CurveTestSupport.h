/*
 * Builds curve objects from their class ids and reads their state back into plain structs that a
 * test can compare number by number. The makers return owning pointers and the readers borrow raw
 * interface pointers. Readers that hand a struct to a getter preset it to NaN, and TypeOf presets
 * -1, so a call that writes nothing shows up as a failed comparison and not as a plausible zero.
 * The readers that return lists answer null with an empty list.
 */
#pragma once
// Helpers for the tests of the curve classes: making segments and polylines, and reading back
// points, ends, boxes, point arrays and the members of a set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/core/CoreTestSupport.h"

namespace core_test {

// Equality here is exact on both coordinates, so a NaN point equals nothing, not even itself.
// Comparisons with a tolerance go through ExpectPoint and ExpectPoints.
struct Xy {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const Xy&) const = default;
};

// A polyline with one right-angled corner: 10 along x, then 5 up.
inline const std::vector<Xy> kCorner = {{0, 0}, {10, 0}, {10, 5}};

// The field order is the argument order of the segment's set and get, so braces such as {0, 0, 10,
// 5} read as start, then end.
struct Ends {
    double x1, y1, x2, y2;
};

// Both x limits come before the y limits, in the order the bound's get fills them: the box of
// kCorner is {0, 10, 0, 5}.
struct BoxValues {
    double xMin, xMax, yMin, yMax;
};

// A failed creation comes back as a null pointer, so the caller must check it before use.
inline com::ComPtr<IUxGeLineSeg2d> MakeSegment(double x1, double y1, double x2, double y2) {
    auto segment = Make<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
    if (segment) segment->set(x1, y1, x2, y2);
    return segment;
}

// Points are appended one by one, so vertex order is list order and repeated points are passed on.
// An empty list returns the polyline as it was created.
inline com::ComPtr<IUxGePolyline2d> MakePolyline(const std::vector<Xy>& points) {
    auto polyline = Make<IUxGePolyline2d>(CLSID_UxGePolyline2d);
    for (const Xy& p : points)
        if (polyline) polyline->Add(p.x, p.y);
    return polyline;
}

// A composite of the pieces, each of them taken.
inline com::ComPtr<IUxGeCompositeCurve2d> MakeComposite(const std::vector<com::ComPtr<IUxGeCurve2d>>& pieces) {
    auto composite = Make<IUxGeCompositeCurve2d>(CLSID_UxGeCompositeCurve2d);
    for (const auto& piece : pieces) {
        // Reset for each piece, so that VARIANT_TRUE has to come from this call and not from the
        // one before.
        VARIANT_BOOL added = VARIANT_FALSE;
        EXPECT_EQ(composite->AddCurve(piece.Get(), &added), S_OK);
        EXPECT_EQ(added, VARIANT_TRUE);
    }
    return composite;
}

inline com::ComPtr<IUxGePoint2dArray> MakePointArray(const std::vector<Xy>& points) {
    auto array = Make<IUxGePoint2dArray>(CLSID_UxGePoint2dArray);
    for (const Xy& p : points)
        if (array) array->AddXY(p.x, p.y);
    return array;
}

inline com::ComPtr<IArrayDouble> MakeDoubles(const std::vector<double>& values) {
    auto array = Make<IArrayDouble>(CLSID_ArrayDouble);
    for (const double v : values)
        if (array) array->Add(v);
    return array;
}

inline Xy PointValue(IUxGePoint2d* point) {
    // NaN marks a point that was not read. EXPECT_NEAR fails on NaN whatever the tolerance, so a
    // null point cannot pass as the origin.
    Xy xy{NAN, NAN};
    if (point) point->get(&xy.x, &xy.y);
    return xy;
}

// The null check is an ASSERT, which leaves only this helper: the calling test carries on with its
// next statement. The same holds for the other Expect helpers here.
inline void ExpectPoint(IUxGePoint2d* point, Xy expected, const std::string& what, double tol = 1e-12) {
    ASSERT_NE(point, nullptr) << what;
    const Xy xy = PointValue(point);
    EXPECT_NEAR(xy.x, expected.x, tol) << what;
    EXPECT_NEAR(xy.y, expected.y, tol) << what;
}

inline void ExpectEnds(IUxGeLineSeg2d* segment, const Ends& expected, const std::string& what) {
    Ends ends{NAN, NAN, NAN, NAN};
    ASSERT_EQ(segment->get(&ends.x1, &ends.y1, &ends.x2, &ends.y2), S_OK) << what;
    EXPECT_NEAR(ends.x1, expected.x1, 1e-12) << what;
    EXPECT_NEAR(ends.y1, expected.y1, 1e-12) << what;
    EXPECT_NEAR(ends.x2, expected.x2, 1e-12) << what;
    EXPECT_NEAR(ends.y2, expected.y2, 1e-12) << what;
}

// Sorts each axis by itself, since a segment may run in either direction: ends {5, 1, 2, 7} give
// the box {2, 5, 1, 7}.
inline BoxValues BoxOfEnds(const Ends& e) {
    return {std::min(e.x1, e.x2), std::max(e.x1, e.x2), std::min(e.y1, e.y2), std::max(e.y1, e.y2)};
}

inline void ExpectBoxOf(IUxGeEntity2d* entity, const BoxValues& expected, const std::string& what) {
    com::ComPtr<IUxGeBound2d> bound;
    ASSERT_EQ(entity->boundBlock(bound.Put()), S_OK) << what;
    ASSERT_TRUE(bound) << what;
    // The result of get is not tested itself; if it writes nothing, the NaN values fail the four
    // comparisons.
    BoxValues box{NAN, NAN, NAN, NAN};
    bound->get(&box.xMin, &box.xMax, &box.yMin, &box.yMax);
    EXPECT_NEAR(box.xMin, expected.xMin, 1e-12) << what;
    EXPECT_NEAR(box.xMax, expected.xMax, 1e-12) << what;
    EXPECT_NEAR(box.yMin, expected.yMin, 1e-12) << what;
    EXPECT_NEAR(box.yMax, expected.yMax, 1e-12) << what;
}

inline std::vector<Xy> PointsOf(IUxGePoint2dArray* array) {
    std::vector<Xy> points;
    LONG count = 0;
    if (!array || FAILED(array->GetCount(&count))) return points;
    for (LONG i = 0; i < count; ++i) {
        Xy xy;
        array->GetAtXY(i, &xy.x, &xy.y);
        points.push_back(xy);
    }
    return points;
}

inline std::vector<Xy> VerticesOf(IUxGePolyline2d* polyline) {
    std::vector<Xy> points;
    LONG count = 0;
    if (!polyline || FAILED(polyline->numFitPoints(&count))) return points;
    for (LONG i = 0; i < count; ++i) {
        // Declared inside the loop so that each vertex starts from a null pointer. A vertex that
        // yields no point becomes a NaN entry, and the later ones keep their indexes.
        com::ComPtr<IUxGePoint2d> point;
        polyline->fitPointAt(i, point.Put());
        points.push_back(PointValue(point.Get()));
    }
    return points;
}

inline void ExpectPoints(const std::vector<Xy>& actual, const std::vector<Xy>& expected, const std::string& what,
                         double tol = 1e-12) {
    // Must stop here on a mismatch, because the loop indexes both lists by the size of the first.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, tol) << what << " point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, tol) << what << " point " << i;
    }
}

// The members of a set, in order, as curves (null where a member is no curve).
inline std::vector<com::ComPtr<IUxGeCurve2d>> CurvesOf(ISet* set) {
    std::vector<com::ComPtr<IUxGeCurve2d>> curves;
    LONG count = 0;
    if (!set || FAILED(set->get_Count(&count))) return curves;
    for (LONG i = 0; i < count; ++i) {
        com::ComPtr<IUnknown> member;
        set->GetAt(i, member.Put());
        // Pushed even when null, so that position i in the result is still member i of the set.
        curves.push_back(member.As<IUxGeCurve2d>());
    }
    return curves;
}

// The points of a Bezier chain, in order.
inline std::vector<Xy> ChainPoints(IUxGeBezier* chain) {
    std::vector<Xy> points;
    LONG count = 0;
    // For a null chain the count stays 0 and the loop below is skipped.
    if (chain) chain->GetCount(&count);
    for (LONG i = 0; i < count; ++i) {
        com::ComPtr<IUxGePoint2d> point;
        chain->GetPoint(i, point.Put());
        points.push_back(PointValue(point.Get()));
    }
    return points;
}

inline UXGEOTYPE TypeOf(IUxGeEntity2d* entity) {
    // A null entity reports -1, the code for which the bridge test expects no object to be made.
    UXGEOTYPE type = static_cast<UXGEOTYPE>(-1);
    if (entity) entity->get_type(&type);
    return type;
}

}  // namespace core_test
