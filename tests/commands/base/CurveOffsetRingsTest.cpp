// Offsets of random simple polygons: the rings on the side the sign asks for, at the distance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "commands/base/geometry/ContourQueries.h"
#include "commands/base/geometry/CurveOffset.h"
#include "platform/ge/Polyline2d.h"
#include "tests/commands/base/RandomPolygons.h"

namespace kestrix {
namespace {

struct OffsetRequest {
    double distance;  // positive: outwards
    int16_t type;
    const char* join;  // the corners' name in the messages
};

const OffsetRequest kRound[] = {{2, kOffsetRoundCorners, "round"},
                                {-2, kOffsetRoundCorners, "round"},
                                {0.7, kOffsetRoundCorners, "round"},
                                {-0.7, kOffsetRoundCorners, "round"}};
const OffsetRequest kExtended[] = {{2, kOffsetExtendedCorners, "mitre"},
                                   {-2, kOffsetExtendedCorners, "mitre"},
                                   {0.7, kOffsetExtendedCorners, "mitre"},
                                   {-0.7, kOffsetExtendedCorners, "mitre"}};

// The vertices of the rings lie on the offset curves; the chords between them stay within the
// engine's tolerance.
constexpr double kDistanceTolerance = 1e-6;

std::vector<PointArray> OffsetOutline(const PointArray& polygon, const OffsetRequest& request) {
    const ge::Polyline2d outline(polygon);
    CurveOffset engine;
    // Fine enough that the chords of the round corners stay well inside the comparison tolerance.
    engine.tolerance = 0.02;
    engine.SetCurve(&outline);
    engine.SetParams(request.distance, request.type);
    EXPECT_EQ(engine.Compute(), 1);
    std::vector<PointArray> rings;
    engine.TakeResultPolylines(rings);
    return rings;
}

// The distance from p to the closed outline of the polygon.
double DistanceToOutline(const PointArray& polygon, const ge::Point2d& p) {
    double nearest = INFINITY;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const ge::Point2d& a = polygon[i];
        const ge::Point2d& b = polygon[(i + 1) % polygon.size()];
        const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
        const double t = length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
        nearest = std::min(nearest, std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)));
    }
    return nearest;
}

// The engine's own part of an offset (its offset curves are checked against shapely's with the
// geometry library): outwards for a positive distance, inwards for a negative one, whichever way
// the polygon runs; every vertex of the rings at the distance from the outline with round
// corners, at least at it with extended ones.
void ExpectRingsOnTheirSide(const std::vector<PointArray>& polygons, const std::vector<OffsetRequest>& requests) {
    for (size_t k = 0; k < polygons.size(); ++k) {
        const ge::Polyline2d outline(polygons[k]);
        for (const OffsetRequest& request : requests) {
            const std::string label = "polygon " + std::to_string(k) +
                                      (k % 2 ? " (clockwise)" : " (counter-clockwise)") + ", distance " +
                                      std::to_string(request.distance) + ", " + request.join;
            const std::vector<PointArray> rings = OffsetOutline(polygons[k], request);
            ASSERT_FALSE(rings.empty()) << label;
            const int32_t side = request.distance > 0 ? kPointOutside : kPointInside;
            const double wanted = std::abs(request.distance);
            for (const PointArray& ring : rings) {
                for (const ge::Point2d& p : ring) {
                    EXPECT_EQ(PointInPolygonTest(outline, p.x, p.y), side) << label << " at " << p.x << ", " << p.y;
                    const double distance = DistanceToOutline(polygons[k], p);
                    if (request.type == kOffsetRoundCorners)
                        EXPECT_NEAR(distance, wanted, kDistanceTolerance) << label << " at " << p.x << ", " << p.y;
                    else
                        EXPECT_GE(distance, wanted - kDistanceTolerance) << label << " at " << p.x << ", " << p.y;
                }
            }
        }
    }
}

TEST(CurveOffsetRings, RandomPolygonsGrowOutwardsAndShrinkInwards) {
    const auto polygons = kestrix_test::RandomStarPolygons(20, {12, 5.0, 10.0}, 2024);
    ExpectRingsOnTheirSide(polygons, {{2, kOffsetRoundCorners, "round"},
                                      {-2, kOffsetRoundCorners, "round"},
                                      {2, kOffsetExtendedCorners, "mitre"},
                                      {-2, kOffsetExtendedCorners, "mitre"}});
}

// Deep notches: inwards the outline splits into several loops, outwards the notches close over.
TEST(CurveOffsetRings, PolygonsWithNarrowPartsWithRoundCorners) {
    const auto polygons = kestrix_test::RandomStarPolygons(20, {20, 2.0, 10.0}, 7);
    ExpectRingsOnTheirSide(polygons, std::vector<OffsetRequest>(std::begin(kRound), std::end(kRound)));
}

TEST(CurveOffsetRings, PolygonsWithNarrowPartsWithExtendedCorners) {
    const auto polygons = kestrix_test::RandomStarPolygons(20, {20, 2.0, 10.0}, 7);
    ExpectRingsOnTheirSide(polygons, std::vector<OffsetRequest>(std::begin(kExtended), std::end(kExtended)));
}

}  // namespace
}  // namespace kestrix
