// Buffer of the line segment and the polyline against shapely's offset of the same path: every
// sampled point of our offset lies on shapely's, and shapely's lies on ours, within 1e-6; with
// rounded corners every sampled point also lies at the distance from the path.
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/core/CoreTestSupport.h"
#include "tests/core/geometry/CurveTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace core_test;

constexpr char kPython[] = "/usr/bin/python3";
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
    const char* join;  // shapely's name
};

const Corner kCorners[] = {{BufferFillet, "round"}, {BufferChamfer, "bevel"}, {BufferExtern, "mitre"}};

struct OffsetCase {
    Path path;
    Corner corner;
};

void PrintTo(const OffsetCase& c, std::ostream* os) { *os << c.path.name << " with " << c.corner.join << " corners"; }

std::string JsonPoints(const std::vector<Xy>& points) {
    std::string json = "[";
    char buffer[80];
    for (size_t i = 0; i < points.size(); ++i) {
        std::snprintf(buffer, sizeof buffer, "%s[%.17g, %.17g]", i ? ", " : "", points[i].x, points[i].y);
        json += buffer;
    }
    return json + "]";
}

struct OracleAnswer {
    double forward = NAN;  // largest distance from our samples to shapely's offset
    double source = NAN;   // largest |distance to the path − |distance|| of our samples
    std::vector<Xy> theirs;
};

OracleAnswer AskShapely(const OffsetCase& c, const std::vector<Xy>& samples) {
    testing_support::TempFolder folder;
    const auto input = folder / "case.json";
    std::ofstream(input) << "[{\"path\": " << JsonPoints(c.path.points) << ", \"distance\": " << c.path.distance
                         << ", \"join\": \"" << c.corner.join << "\", \"samples\": " << JsonPoints(samples) << "}]";
    const auto script = testing_support::SourceTestData().parent_path() / "core" / "geometry" / "shapely_offset_oracle.py";
    const std::string command = std::string(kPython) + " '" + script.string() + "' '" + input.string() + "'";
    OracleAnswer answer;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return answer;
    std::string text;
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
    if (pclose(pipe) != 0) return answer;
    std::istringstream lines(text);
    size_t count = 0;
    lines >> answer.forward >> answer.source >> count;
    answer.theirs.resize(count);
    for (Xy& p : answer.theirs) lines >> p.x >> p.y;
    if (!lines) answer.theirs.clear();
    return answer;
}

com::ComPtr<IUxGeCurve2d> MakePath(const std::vector<Xy>& points) {
    if (points.size() == 2) return MakeSegment(points[0].x, points[0].y, points[1].x, points[1].y).As<IUxGeCurve2d>();
    return MakePolyline(points).As<IUxGeCurve2d>();
}

class CurveBuffer : public testing::TestWithParam<OffsetCase> {};

TEST_P(CurveBuffer, AgreesWithShapelysOffset) {
    const OffsetCase& c = GetParam();
    com::ComPtr<ISet> set;
    ASSERT_EQ(MakePath(c.path.points)->Buffer(c.path.distance, c.corner.type, nullptr, set.Put()), S_OK);
    const auto curves = CurvesOf(set.Get());
    ASSERT_FALSE(curves.empty());
    std::vector<Xy> samples;
    for (const auto& curve : curves) {
        ASSERT_TRUE(curve);
        com::ComPtr<IUxGePoint2dArray> points;
        ASSERT_EQ(curve->getSamplePoints(kSamplesPerCurve, points.Put()), S_OK);
        const auto curveSamples = PointsOf(points.Get());
        samples.insert(samples.end(), curveSamples.begin(), curveSamples.end());
    }
    const OracleAnswer answer = AskShapely(c, samples);
    ASSERT_FALSE(answer.theirs.empty()) << "the shapely oracle gave no offset";
    EXPECT_LE(answer.forward, kAgreement);
    if (c.corner.type == BufferFillet) {
        EXPECT_LE(answer.source, kAgreement);
    }
    // Nothing of shapely's offset is missing from ours.
    double worst = 0;
    Xy worstPoint;
    for (const Xy& p : answer.theirs) {
        const auto point = MakePoint(p.x, p.y);
        double nearest = INFINITY;
        for (const auto& curve : curves) {
            double distance = INFINITY;
            ASSERT_EQ(curve->distanceTo(point.Get(), nullptr, &distance), S_OK);
            nearest = std::min(nearest, distance);
        }
        if (nearest > worst) worst = nearest, worstPoint = p;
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
