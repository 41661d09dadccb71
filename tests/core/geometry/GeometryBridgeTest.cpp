// The library's internal bridge to platform/ge, reached directly: this test compiles the geometry
// sources in with it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/base/UxModule.h"
#include "core/geometry/GeometryBridge.h"
#include "core/geometry/UxGeLineSeg2d.h"
#include "core/geometry/UxGePoint2d.h"
#include "core/geometry/UxGePolyline2d.h"
#include "core/geometry/UxGeTol.h"
#include "core/interfaces/LineSegInterfaces.h"
#include "core/interfaces/PolylineInterfaces.h"
#include "platform/ge/CircArc2d.h"
#include "platform/ge/CompositeCurve2d.h"
#include "platform/ge/Line2d.h"
#include "platform/ge/LineSeg2d.h"
#include "platform/ge/Polyline2d.h"

// The objects made here count against this test's own copy of the library's module.
com::Module& ux::UxModule::Get() {
    // Built on the first call and shared by every later one, so all objects made in this test
    // program are counted in one place.
    static com::Module module;
    return module;
}

namespace {

com::ComPtr<IUxGeTol> MakeTol(double equalPoint, double equalVector) {
    const auto tol = com::MakeObject<ux::UxGeTol>();
    tol->put_equalPoint(equalPoint);
    tol->put_equalVector(equalVector);
    return com::ComPtr<IUxGeTol>(tol.Get());
}

// Takes the general curve pointer that the converters return and asks it for its polyline
// interface. The check is an EXPECT because an ASSERT cannot return from a function that has a
// value to give back.
std::vector<ge::Point2d> VerticesOf(IUxGeCurve2d* curve) {
    std::vector<ge::Point2d> points;
    EXPECT_EQ(ux::ReadPolylinePoints(com::ComPtr<IUxGeCurve2d>(curve).As<IUxGePolyline2d>().Get(), &points), S_OK);
    return points;
}

// Compares the doubles with EXPECT_EQ, without a tolerance, because a conversion has to carry
// coordinates over unchanged. The size check comes first, as the loop reads both lists by one
// index.
void ExpectSamePoints(const std::vector<ge::Point2d>& actual, const std::vector<ge::Point2d>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].x, expected[i].x) << i;
        EXPECT_EQ(actual[i].y, expected[i].y) << i;
    }
}

TEST(GeometryBridge, CreateGeometryByTypeMakesEmptyObjectsOfTheBuiltClasses) {
    struct Case {
        // A plain int, so that the table can also hold 9 and -1, which are cast only at the call.
        int code;
        bool made;
    };
    const Case cases[] = {
        {UxPointEnt2dType, true},
        {UxLine2dType, true},
        {UxPolyline2dType, true},
        {UxEnvelopeType, true},
        {UxCircArc2dType, true},
        {UxEllipArc2dType, true},
        {UxBezierCurve2dType, true},
        {UxCompositeCurve2dType, true},
        // A NURBS curve is never recreated from its code; unknown codes give nothing.
        {UxNurbCurve2dType, false},
        {9, false},
        {-1, false},
    };
    for (const auto& c : cases) {
        const auto entity = ux::CreateGeometryByType(static_cast<UXGEOTYPE>(c.code));
        EXPECT_EQ(static_cast<bool>(entity), c.made) << c.code;
        // The refused codes end here; the made ones must also report the code they were asked for.
        if (!entity) continue;
        UXGEOTYPE type{};
        ASSERT_EQ(entity->get_type(&type), S_OK);
        EXPECT_EQ(type, c.code);
    }
    // With their constructor defaults.
    double x1 = 9, y1 = 9, x2 = 9, y2 = 9;
    // The four variables start at 9, so the 0 and 1 expected below can only have been written by
    // get. The temporary pointers in the chain live to the end of the full expression, which keeps
    // the object alive during the call.
    ASSERT_EQ(ux::CreateGeometryByType(UxLine2dType).As<IUxGeLineSeg2d>()->get(&x1, &y1, &x2, &y2), S_OK);
    EXPECT_EQ(x1, 0);
    EXPECT_EQ(y1, 0);
    EXPECT_EQ(x2, 1);
    EXPECT_EQ(y2, 1);
    // Starts at -1 so that the expected 0 has to be written by the call.
    LONG count = -1;
    ASSERT_EQ(ux::CreateGeometryByType(UxPolyline2dType).As<IUxGePolyline2d>()->numFitPoints(&count), S_OK);
    EXPECT_EQ(count, 0);
    const auto set = ux::CreateSetObject();
    ASSERT_TRUE(set);
    ASSERT_EQ(set->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
}

TEST(GeometryBridge, ConvertsSegmentsAndPolylinesBothWays) {
    com::ComPtr<IUxGeCurve2d> segment;
    ASSERT_EQ(ux::UxGeLineSeg2d::Create({1, 2}, {-3, 4}, segment.Put()), S_OK);
    const auto geSegment = ux::ConvertUxCurveToAcGe(segment.Get());
    ASSERT_TRUE(geSegment);
    ASSERT_EQ(geSegment->type(), ge::EntityId::kLineSeg2d);
    // With both tolerances 0, the converted segment has to match exactly.
    EXPECT_TRUE(geSegment->isEqualTo(ge::LineSeg2d({1, 2}, {-3, 4}), ge::Tol(0, 0)));

    // Chosen to expose any loss on the way: 1e-300 and 1e300 lie outside the range of float, and
    // the last point repeats the first, so dropping duplicates would change the count from 4.
    const std::vector<ge::Point2d> points = {{0, 0}, {1e-300, 5}, {-7, 1e300}, {0, 0}};
    com::ComPtr<IUxGeCurve2d> polyline;
    ASSERT_EQ(ux::UxGePolyline2d::Create(points, polyline.Put()), S_OK);
    const auto gePolyline = ux::ConvertUxCurveToAcGe(polyline.Get());
    ASSERT_TRUE(gePolyline);
    ASSERT_EQ(gePolyline->type(), ge::EntityId::kPolyline2d);
    // The downcast is valid only because the type was asserted just above.
    EXPECT_EQ(static_cast<const ge::Polyline2d&>(*gePolyline).numFitPoints(), 4);

    // Back again: the same geometry, bit for bit.
    const auto segmentBack = ux::ConvertAcGeToUxCurve(geSegment.get());
    ASSERT_TRUE(segmentBack);
    VARIANT_BOOL same = VARIANT_FALSE;
    // The segment returns through ConvertAcGeToUxCurve and the polyline, below, through
    // CreateUxCurveFromAcGe, so both functions are exercised with a curve they can convert.
    ASSERT_EQ(segmentBack->isEqualTo(segment.Get(), MakeTol(0.0, 0.0).Get(), &same), S_OK);
    EXPECT_EQ(same, VARIANT_TRUE);
    const auto polylineBack = ux::CreateUxCurveFromAcGe(gePolyline.get());
    ASSERT_TRUE(polylineBack);
    ExpectSamePoints(VerticesOf(polylineBack.Get()), points);
}

TEST(GeometryBridge, OtherKindsConvertToNothing) {
    EXPECT_FALSE(ux::ConvertUxCurveToAcGe(nullptr));
    // An unbounded line, and null.
    const ge::Line2d line({0, 0}, ge::Point2d{1, 1});
    const ge::Curve2d* curves[] = {&line, nullptr};
    for (const ge::Curve2d* curve : curves) {
        // Both functions must answer an unsupported kind in the same way as null, with an empty
        // pointer and no failure code.
        EXPECT_FALSE(ux::CreateUxCurveFromAcGe(curve));
        EXPECT_FALSE(ux::ConvertAcGeToUxCurve(curve));
    }
}

TEST(GeometryBridge, ToleranceRecordsReadEqualPointThenEqualVector) {
    const ge::Tol standard = ux::GetDefaultAcGeTol();
    EXPECT_EQ(standard.equalPoint(), 1e-10);
    EXPECT_EQ(standard.equalVector(), 1e-10);
    const ux::Tolerance pair = ux::GetDefaultTolPair();
    EXPECT_EQ(pair.equalPoint, 1e-10);
    EXPECT_EQ(pair.equalVector, 1e-10);
    // A null tolerance is allowed and means the default pair.
    const ge::Tol none = ux::MakeAcGeTol(nullptr);
    EXPECT_EQ(none.equalPoint(), 1e-10);
    EXPECT_EQ(none.equalVector(), 1e-10);
    const ge::Tol given = ux::MakeAcGeTol(MakeTol(0.5, 0.25).Get());
    EXPECT_EQ(given.equalPoint(), 0.5);
    EXPECT_EQ(given.equalVector(), 0.25);

    com::ComPtr<IUxGePoint2d> point;
    ASSERT_EQ(ux::UxGePoint2d::Create({3, -4}, point.Put()), S_OK);
    // Starts at values that differ from the source point, so 3 and -4 prove that the conversion
    // wrote both coordinates.
    ge::Point2d converted{9, 9};
    ASSERT_EQ(ux::MakeAcGePoint(point.Get(), &converted), S_OK);
    EXPECT_EQ(converted.x, 3);
    EXPECT_EQ(converted.y, -4);
    // Unlike a null tolerance, a null point has no default to fall back on and is an error.
    EXPECT_EQ(ux::MakeAcGePoint(nullptr, &converted), E_POINTER);
}

}  // namespace
