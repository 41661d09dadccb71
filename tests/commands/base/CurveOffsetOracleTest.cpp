// Offsets of random simple polygons against shapely's buffers of the same polygons.
#include <gtest/gtest.h>

#include <string>

#include "commands/base/CurveOffset.h"
#include "platform/ge/Polyline2d.h"
#include "tests/commands/base/RandomPolygons.h"
#include "tests/commands/base/ShapelyOracle.h"

namespace kestrix {
namespace {

struct OffsetRequest {
    double distance;  // positive: outwards
    int16_t type;
    const char* join;  // shapely's name for the same corners
};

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

TEST(CurveOffsetOracle, RandomPolygonsMatchShapelyBuffers) {
    if (!kestrix_test::ShapelyAvailable()) GTEST_SKIP() << "shapely for /usr/bin/python3 is not installed";
    const OffsetRequest requests[] = {
        {2, kOffsetRoundCorners, "round"},
        {-2, kOffsetRoundCorners, "round"},
        {2, kOffsetExtendedCorners, "mitre"},
        {-2, kOffsetExtendedCorners, "mitre"},
    };
    const auto polygons = kestrix_test::RandomStarPolygons(20, {12, 5.0, 10.0}, 2024);
    std::vector<std::string> labels;
    std::string json = "[";
    for (size_t k = 0; k < polygons.size(); ++k) {
        for (const OffsetRequest& request : requests) {
            const std::vector<PointArray> rings = OffsetOutline(polygons[k], request);
            EXPECT_FALSE(rings.empty()) << "polygon " << k;
            std::string ringsJson = "[";
            for (const PointArray& ring : rings) ringsJson += (ringsJson.size() > 1 ? ", " : "") + kestrix_test::PointsJson(ring);
            json += std::string(json.size() > 1 ? ", " : "") + "{\"polygon\": " + kestrix_test::PointsJson(polygons[k]) +
                    ", \"distance\": " + std::to_string(request.distance) + ", \"join\": \"" + request.join +
                    "\", \"rings\": " + ringsJson + "]}";
            labels.push_back("polygon " + std::to_string(k) + (k % 2 ? " (clockwise)" : " (counter-clockwise)") +
                             ", distance " + std::to_string(request.distance) + ", " + request.join);
        }
    }
    const std::vector<std::string> distances = kestrix_test::RunShapelyOracle("buffer-distance", json + "]");
    ASSERT_EQ(distances.size(), labels.size());
    for (size_t i = 0; i < labels.size(); ++i) EXPECT_LT(std::stod(distances[i]), 1e-3) << labels[i];
}

}  // namespace
}  // namespace kestrix
