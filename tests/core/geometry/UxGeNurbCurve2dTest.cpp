// The NURBS curve: its samples, its checks on the spline it is given, its
// conversion to a Bezier chain, and the fixed answers of a transit object.
#include <cmath>
#include <string>
#include <vector>

#include "tests/core/CoreTestSupport.h"
#include "tests/core/geometry/CurveTestSupport.h"
#include "tests/core/geometry/SplineCases.h"

namespace {

using namespace core_test;

TEST(UxGeNurbCurve2d, SamplingEndsOnTheSplinesEndAndStartsAlone) {
    // A clamped spline ends exactly on its last control point.
    const auto clamped = MakeNurbs(kCubicFourPoints);
    const auto samples = SamplesOf(clamped.Get(), 3);
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples.front(), kCubicFourPoints.points.front());
    EXPECT_EQ(samples.back(), kCubicFourPoints.points.back());
    // One sample or fewer: the first control point alone.
    for (const LONG count : {1, 0, -4}) ExpectPoints(SamplesOf(clamped.Get(), count), {{0, 0}}, std::to_string(count));
    // A curve that was never given a spline has nothing to sample.
    com::ComPtr<IUxGePoint2dArray> none;
    ASSERT_EQ(Make<IUxGeCurve2d>(CLSID_UxGeNurbCurve2d)->getSamplePoints(5, none.Put()), S_OK);
    EXPECT_FALSE(none);
    EXPECT_EQ(Make<IUxGeCurve2d>(CLSID_UxGeNurbCurve2d)->getSamplePoints(5, nullptr), E_POINTER);
}

TEST(UxGeNurbCurve2d, SetRefusesSplinesWithoutARangeAndKeepsThePreviousOne) {
    struct Case {
        const char* name;
        LONG degree;
        std::vector<double> knots;
        size_t pointCount;
    };
    const Case cases[] = {
        {"five knots for four points", 3, {0, 0, 0, 1, 1}, 4},
        {"two knots", 1, {0, 1}, 0},
        {"degree 0", 0, {0, 1, 2, 3}, 3},
        {"negative degree", -1, {0, 1, 2}, 3},
        {"decreasing knots", 3, {0, 0, 0, 0, 2, 1, 1, 1, 1, 1}, 6},
        {"a knot that is not a number", 3, {0, 0, 0, 0, NAN, 1, 1, 1, 1}, 5},
        {"an empty range", 3, {1, 1, 1, 1, 1, 1, 1, 1}, 4},
        {"fewer points than the degree needs", 3, {0, 0, 0, 1, 1, 1}, 2},
    };
    const auto curve = MakeNurbs(kCubicFourPoints);
    const auto before = SamplesOf(curve.Get(), 7);
    for (const Case& c : cases) {
        std::vector<Xy> points(c.pointCount, Xy{1, 2});
        EXPECT_EQ(curve->set(c.degree, MakeDoubles(c.knots).Get(), MakePointArray(points).Get()), E_INVALIDARG)
            << c.name;
        EXPECT_EQ(SamplesOf(curve.Get(), 7), before) << c.name;
    }
    EXPECT_EQ(curve->set(3, nullptr, MakePointArray(kCubicFourPoints.points).Get()), E_INVALIDARG);
    EXPECT_EQ(curve->set(3, MakeDoubles(kCubicFourPoints.knots).Get(), nullptr), E_INVALIDARG);
    EXPECT_EQ(SamplesOf(curve.Get(), 7), before);
}

TEST(UxGeNurbCurve2d, AFourPointCubicBecomesItsControlPolygon) {
    // Four control points, clamped: the chain is the control polygon itself.
    com::ComPtr<IUxGeBezier> chain;
    ASSERT_EQ(MakeNurbs(kCubicFourPoints)->Convert2Beziers(chain.Put()), S_OK);
    ExpectPoints(ChainPoints(chain.Get()), kCubicFourPoints.points, "single segment", 1e-12);
}

TEST(UxGeNurbCurve2d, ConvertsOnlyCubicSplinesToBezierChains) {
    IUxGeBezier* chain = nullptr;
    EXPECT_EQ(MakeNurbs(kCubicFourPoints)->Convert2Beziers(nullptr), E_POINTER);
    // No spline: nothing to convert.
    ASSERT_EQ(Make<IUxGeNurbCurve2d>(CLSID_UxGeNurbCurve2d)->Convert2Beziers(&chain), S_OK);
    EXPECT_FALSE(chain);
    // Another degree is refused rather than read as cubic.
    for (const Spline& spline : kSplines) {
        if (spline.degree == 3) continue;
        EXPECT_EQ(MakeNurbs(spline)->Convert2Beziers(&chain), E_INVALIDARG) << spline.name;
        EXPECT_FALSE(chain) << spline.name;
    }
}

TEST(UxGeNurbCurve2d, AnswersItsFixedSlots) {
    const auto curve = MakeNurbs(kCubicFourPoints).As<IUxGeCurve2d>();
    ExpectBoxOf(curve.Get(), {0, 0, 0, 0}, "the box is never worked out");
    double total = 0;
    ASSERT_EQ(curve->GetTotalParam(&total), S_OK);
    EXPECT_EQ(total, 1.0);
    com::ComPtr<IUxGePoint2d> point = MakePoint(1, 1);
    ASSERT_EQ(curve->GetPointByParam(0.5, point.Put()), S_OK);
    EXPECT_FALSE(point);
    // E_POINTER for a missing result; the transforms leave the spline alone.
    double area = 0;
    EXPECT_EQ(curve->get_length(nullptr), E_POINTER);
    EXPECT_EQ(curve->isOn(MakePoint(0, 0).Get(), nullptr, nullptr), E_POINTER);
    EXPECT_EQ(curve->area(&area, nullptr), E_POINTER);
    EXPECT_EQ(curve->Buffer(1, BufferFillet, nullptr, nullptr), E_POINTER);
    const auto before = SamplesOf(MakeNurbs(kCubicFourPoints).Get(), 5);
    EXPECT_EQ(curve->Move(3, 4), S_OK);
    EXPECT_EQ(curve->reverseParam(), S_OK);
    EXPECT_EQ(curve->Rotate(1, MakePoint(0, 0).Get()), S_OK);
    EXPECT_EQ(SamplesOf(curve.As<IUxGeNurbCurve2d>().Get(), 5), before);
}

TEST(UxGeNurbCurve2d, ClonesAreRealCopies) {
    const auto curve = MakeNurbs(kSplines[1]);
    const auto expected = SamplesOf(curve.Get(), 6);
    com::ComPtr<IClone> copy;
    ASSERT_EQ(curve.As<IClone>()->Clone(copy.Put()), S_OK);
    ASSERT_TRUE(copy);
    EXPECT_EQ(SamplesOf(copy.As<IUxGeNurbCurve2d>().Get(), 6), expected);
    const auto target = MakeNurbs(kCubicFourPoints);
    ASSERT_EQ(target.As<IClone>()->Clonefrom(curve.As<IClone>().Get()), S_OK);
    EXPECT_EQ(SamplesOf(target.Get(), 6), expected);
    // Another class, or null, changes nothing.
    ASSERT_EQ(target.As<IClone>()->Clonefrom(MakeSegment(0, 0, 1, 1).As<IClone>().Get()), S_OK);
    ASSERT_EQ(target.As<IClone>()->Clonefrom(nullptr), S_OK);
    EXPECT_EQ(SamplesOf(target.Get(), 6), expected);
}

TEST(UxGeNurbCurve2d, StoresOnlyItsEndMarker) {
    const auto curve = MakeNurbs(kCubicFourPoints);
    const Bytes record = RecordOf(curve.Get());
    EXPECT_EQ(record, (Bytes{17, 0, 1}));
    ExpectRecordRoundTrip(CLSID_UxGeNurbCurve2d, curve.Get());
    // Read back: an empty curve.
    const auto back = ReadBack(CLSID_UxGeNurbCurve2d, record).As<IUxGeNurbCurve2d>();
    EXPECT_TRUE(SamplesOf(back.Get(), 5).empty());
    // A missing marker is a failed read that leaves the spline in place.
    const auto before = SamplesOf(curve.Get(), 5);
    ExpectTruncatedRecordsFail(curve.Get(), record);
    EXPECT_EQ(SamplesOf(curve.Get(), 5), before);
}

}  // namespace
