// The NURBS curve against scipy's B-spline evaluation, its checks on the spline it is given, its
// conversion to a Bezier chain, and the fixed answers of a transit object.
#include <cmath>
#include <string>
#include <vector>

#include "tests/core/CoreTestSupport.h"
#include "tests/core/geometry/CurveTestSupport.h"
#include "tests/core/geometry/GeometryOracle.h"

namespace {

using namespace core_test;

struct Spline {
    const char* name;
    int degree;
    std::vector<double> knots;
    std::vector<Xy> points;
};

std::vector<Xy> Wave(int count) {
    std::vector<Xy> points;
    for (int i = 0; i < count; ++i) points.push_back({static_cast<double>(i), 5 * std::sin(i * 0.7)});
    return points;
}

std::vector<double> Clamped(int degree, std::vector<double> inner, double first = 0, double last = 1) {
    std::vector<double> knots(static_cast<size_t>(degree) + 1, first);
    knots.insert(knots.end(), inner.begin(), inner.end());
    knots.insert(knots.end(), static_cast<size_t>(degree) + 1, last);
    return knots;
}

const Spline kCubicFourPoints = {"ClampedCubicFourPoints", 3, Clamped(3, {}), {{0, 0}, {1, 3}, {4, -2}, {6, 1}}};

const std::vector<Spline> kSplines = {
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

com::ComPtr<IUxGeNurbCurve2d> MakeNurbs(const Spline& spline) {
    auto curve = Make<IUxGeNurbCurve2d>(CLSID_UxGeNurbCurve2d);
    EXPECT_EQ(curve->set(spline.degree, MakeDoubles(spline.knots).Get(), MakePointArray(spline.points).Get()), S_OK)
        << spline.name;
    return curve;
}

std::vector<Xy> SamplesOf(IUxGeNurbCurve2d* curve, LONG count) {
    com::ComPtr<IUxGePoint2dArray> samples;
    EXPECT_EQ(com::ComPtr<IUxGeNurbCurve2d>(curve).As<IUxGeCurve2d>()->getSamplePoints(count, samples.Put()), S_OK);
    return PointsOf(samples.Get());
}

// The parameters of the samples: equal steps over the spline's range, from knot `degree` to
// knot n (the first and last knots of a clamped spline).
std::vector<double> SampleParams(const Spline& spline, int count) {
    const double first = spline.knots[spline.degree], last = spline.knots[spline.points.size()];
    std::vector<double> params;
    for (int i = 0; i < count; ++i) params.push_back(first + (last - first) * i / (count - 1));
    return params;
}

std::vector<double> BSplineCommand(const Spline& spline, const std::vector<double>& params) {
    std::vector<double> numbers = {static_cast<double>(spline.degree), static_cast<double>(spline.knots.size())};
    numbers.insert(numbers.end(), spline.knots.begin(), spline.knots.end());
    numbers.push_back(static_cast<double>(spline.points.size()));
    for (const Xy& p : spline.points) numbers.insert(numbers.end(), {p.x, p.y});
    numbers.push_back(static_cast<double>(params.size()));
    numbers.insert(numbers.end(), params.begin(), params.end());
    return numbers;
}

TEST(UxGeNurbCurve2d, SamplesAgreeWithScipysBSpline) {
    const int counts[] = {5, 9};
    GeometryOracle oracle;
    for (const Spline& spline : kSplines)
        for (const int count : counts)
            oracle.Add("bspline", spline.name + std::to_string(count), BSplineCommand(spline, SampleParams(spline, count)));
    const auto answers = oracle.Run();
    for (const Spline& spline : kSplines) {
        const auto curve = MakeNurbs(spline);
        for (const int count : counts) {
            const std::string id = spline.name + std::to_string(count);
            const auto& expected = answers.at(id);
            ASSERT_EQ(expected.size(), 2u * count) << id;
            std::vector<Xy> theirs;
            for (int i = 0; i < count; ++i) theirs.push_back({expected[2 * i], expected[2 * i + 1]});
            ExpectPoints(SamplesOf(curve.Get(), count), theirs, id, 1e-9);
        }
    }
}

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

TEST(UxGeNurbCurve2d, ACubicSplineBecomesABezierChainOnTheSameCurve) {
    // Four control points, clamped: the chain is the control polygon itself.
    com::ComPtr<IUxGeBezier> chain;
    ASSERT_EQ(MakeNurbs(kCubicFourPoints)->Convert2Beziers(chain.Put()), S_OK);
    ExpectPoints(ChainPoints(chain.Get()), kCubicFourPoints.points, "single segment", 1e-12);
    // Several spans: one segment per span, each on the spline (checked against scipy).
    GeometryOracle oracle;
    std::vector<const Spline*> cubics;
    for (const Spline& spline : kSplines) {
        if (spline.degree != 3 || spline.points.size() < 5) continue;
        cubics.push_back(&spline);
        std::vector<double> params;
        for (size_t j = 0; j + 3 < spline.points.size(); ++j)
            for (const double s : {0.0, 0.3, 0.75}) params.push_back(spline.knots[3 + j] + s * (spline.knots[4 + j] - spline.knots[3 + j]));
        params.push_back(spline.knots[spline.points.size()]);
        oracle.Add("bspline", spline.name, BSplineCommand(spline, params));
    }
    const auto answers = oracle.Run();
    for (const Spline* spline : cubics) {
        ASSERT_EQ(MakeNurbs(*spline)->Convert2Beziers(chain.Put()), S_OK) << spline->name;
        const auto curve = chain.As<IUxGeCurve2d>();
        const auto& expected = answers.at(spline->name);
        size_t at = 0;
        for (size_t j = 0; j + 3 < spline->points.size(); ++j) {
            for (const double s : {0.0, 0.3, 0.75}) {
                com::ComPtr<IUxGePoint2d> point;
                ASSERT_EQ(curve->GetPointByParam(j + s, point.Put()), S_OK);
                ExpectPoint(point.Get(), {expected[at], expected[at + 1]},
                            std::string(spline->name) + " span " + std::to_string(j), 1e-9);
                at += 2;
            }
        }
        const Xy end = ChainPoints(chain.Get()).back();
        EXPECT_NEAR(end.x, expected[at], 1e-9) << spline->name;
        EXPECT_NEAR(end.y, expected[at + 1], 1e-9) << spline->name;
    }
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
