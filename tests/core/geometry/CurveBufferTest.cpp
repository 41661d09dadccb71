// Buffer of the line segment and the polyline: the trimmed offset of the geometry library (which
// its own tests check against shapely), converted to curves of this library. Every sampled point
// of our offset lies on the library's, and the library's on ours, within 1e-6; with rounded
// corners every sampled point also lies at the distance from the path.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/ge/LineSeg2d.h"
#include "platform/ge/Polyline2d.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/geometry/CurveTestSupport.h"

namespace {

using namespace core_test;

constexpr double kAgreement = 1e-6;
constexpr LONG kSamplesPerCurve = 401;

struct Path {
    const char* name;
    std::vector<Xy> points;  // two points: a line segment; more: a polyline
    double distance;         // positive: to the left of the direction of travel
    // Rounded corners on the outer side come back as circular arcs in composite curves.
    bool outerCorners;
};

const Path kPaths[] = {
    {"SegmentLeft", {{0, 0}, {10, 5}}, 1, false},
    {"SegmentRight", {{0, 0}, {10, 5}}, -2.5, false},
    {"CornerInside", {{0, 0}, {10, 0}, {10, 5}}, 1, false},
    {"CornerOutside", {{0, 0}, {10, 0}, {10, 5}}, -1, true},
    {"ZigzagLeft", {{0, 0}, {4, 3}, {8, 0}, {12, 3}}, 0.5, true},
    {"ZigzagRight", {{0, 0}, {4, 3}, {8, 0}, {12, 3}}, -0.5, true},
    {"ClockwiseSquareShrinks", {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, -1, false},
    {"ClockwiseSquareGrows", {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, 1, true},
    {"CounterClockwiseTriangleShrinks", {{0, 0}, {10, 0}, {5, 8}, {0, 0}}, 0.75, false},
};

struct Corner {
    BufferType type;
    const char* join;  // the name in the test's name
};

const Corner kCorners[] = {{BufferFillet, "round"}, {BufferChamfer, "bevel"}, {BufferExtern, "mitre"}};

struct OffsetCase {
    Path path;
    Corner corner;
};

void PrintTo(const OffsetCase& c, std::ostream* os) { *os << c.path.name << " with " << c.corner.join << " corners"; }

com::ComPtr<IUxGeCurve2d> MakePath(const std::vector<Xy>& points) {
    if (points.size() == 2) return MakeSegment(points[0].x, points[0].y, points[1].x, points[1].y).As<IUxGeCurve2d>();
    return MakePolyline(points).As<IUxGeCurve2d>();
}

// The same path in the geometry library, whose offsets are checked against shapely's with its own
// tests.
ge::CurvePtr GePath(const std::vector<Xy>& points) {
    std::vector<ge::Point2d> vertices;
    for (const Xy& p : points) vertices.emplace_back(p.x, p.y);
    if (vertices.size() == 2) return std::make_unique<ge::LineSeg2d>(vertices[0], vertices[1]);
    return std::make_unique<ge::Polyline2d>(vertices);
}

ge::OffsetCrvExtType ExtensionOf(BufferType type) {
    switch (type) {
    case BufferChamfer:
        return ge::OffsetCrvExtType::kChamfer;
    case BufferExtern:
        return ge::OffsetCrvExtType::kExtend;
    default:
        return ge::OffsetCrvExtType::kFillet;
    }
}

double NearestOf(const std::vector<ge::CurvePtr>& curves, const Xy& p) {
    double nearest = INFINITY;
    for (const ge::CurvePtr& curve : curves) nearest = std::min(nearest, curve->distanceTo(ge::Point2d(p.x, p.y)));
    return nearest;
}

class CurveBuffer : public testing::TestWithParam<OffsetCase> {};

// Buffer hands out the trimmed offset of the geometry library, converted: on the same side, the
// same corners, nothing more and nothing missing.
TEST_P(CurveBuffer, IsTheGeometryLibrarysTrimmedOffset) {
    const OffsetCase& c = GetParam();
    com::ComPtr<ISet> set;
    ASSERT_EQ(MakePath(c.path.points)->Buffer(c.path.distance, c.corner.type, nullptr, set.Put()), S_OK);
    const auto curves = CurvesOf(set.Get());
    ASSERT_FALSE(curves.empty());
    const ge::CurvePtr source = GePath(c.path.points);
    std::vector<ge::CurvePtr> theirs;
    source->getTrimmedOffset(c.path.distance, theirs, ExtensionOf(c.corner.type));
    ASSERT_EQ(curves.size(), theirs.size());
    double forward = 0, fromSource = 0;
    for (const auto& curve : curves) {
        ASSERT_TRUE(curve);
        com::ComPtr<IUxGePoint2dArray> points;
        ASSERT_EQ(curve->getSamplePoints(kSamplesPerCurve, points.Put()), S_OK);
        for (const Xy& p : PointsOf(points.Get())) {
            forward = std::max(forward, NearestOf(theirs, p));
            fromSource =
                std::max(fromSource, std::abs(source->distanceTo(ge::Point2d(p.x, p.y)) - std::abs(c.path.distance)));
        }
    }
    EXPECT_LE(forward, kAgreement);
    // Rounded corners keep every point at the distance from the path.
    if (c.corner.type == BufferFillet) {
        EXPECT_LE(fromSource, kAgreement);
    }
    // Nothing of the library's offset is missing from ours.
    double worst = 0;
    Xy worstPoint;
    for (const ge::CurvePtr& offset : theirs) {
        for (const ge::Point2d& q : offset->getSamplePoints(kSamplesPerCurve)) {
            const auto point = MakePoint(q.x, q.y);
            double nearest = INFINITY;
            for (const auto& curve : curves) {
                double distance = INFINITY;
                ASSERT_EQ(curve->distanceTo(point.Get(), nullptr, &distance), S_OK);
                nearest = std::min(nearest, distance);
            }
            if (nearest > worst) worst = nearest, worstPoint = {q.x, q.y};
        }
    }
    EXPECT_LE(worst, kAgreement) << "at " << worstPoint.x << ", " << worstPoint.y;
}

std::vector<OffsetCase> AllCases() {
    std::vector<OffsetCase> cases;
    for (const Path& path : kPaths)
        for (const Corner& corner : kCorners) cases.push_back({path, corner});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EachPathAndCorner, CurveBuffer, testing::ValuesIn(AllCases()),
                         [](const testing::TestParamInfo<OffsetCase>& info) {
                             return std::string(info.param.path.name) + "_" + info.param.corner.join;
                         });

TEST(CurveBuffer, CornerTypesBeyondExtendCountAsFillet) {
    const std::vector<Xy> corner = {{0, 0}, {10, 0}, {10, 5}};
    auto curve = MakePolyline(corner).As<IUxGeCurve2d>();
    com::ComPtr<ISet> fillet, unknown;
    ASSERT_EQ(curve->Buffer(1, BufferFillet, nullptr, fillet.Put()), S_OK);
    ASSERT_EQ(curve->Buffer(1, static_cast<BufferType>(7), nullptr, unknown.Put()), S_OK);
    const auto expected = CurvesOf(fillet.Get()), actual = CurvesOf(unknown.Get());
    ASSERT_EQ(actual.size(), 1u);
    ASSERT_EQ(expected.size(), 1u);
    ExpectPoints(VerticesOf(actual[0].As<IUxGePolyline2d>().Get()), {{0, 1}, {9, 1}, {9, 5}}, "inner corner");
    VARIANT_BOOL same = VARIANT_FALSE;
    ASSERT_EQ(actual[0]->isEqualTo(expected[0].Get(), nullptr, &same), S_OK);
    EXPECT_EQ(same, VARIANT_TRUE);
    // A segment's offset is the parallel segment, whatever the corner type.
    com::ComPtr<ISet> parallel;
    ASSERT_EQ(MakeSegment(0, 0, 4, 0).As<IUxGeCurve2d>()->Buffer(-2, BufferChamfer, nullptr, parallel.Put()), S_OK);
    const auto pieces = CurvesOf(parallel.Get());
    ASSERT_EQ(pieces.size(), 1u);
    ExpectEnds(pieces[0].As<IUxGeLineSeg2d>().Get(), {0, -2, 4, -2}, "segment offset to the right");
}

}  // namespace
