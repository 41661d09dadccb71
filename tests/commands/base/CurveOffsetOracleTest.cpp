// Offsets of random simple polygons against shapely's buffers of the same polygons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/base/CurveOffset.h"
#include "platform/ge/Polyline2d.h"
#include "tests/commands/base/RandomPolygons.h"
#include "tests/commands/base/ShapelyOracle.h"

namespace kestrix {
namespace {

// One offset to try, described for both sides of the comparison: the engine gets distance and
// type, shapely gets distance and join. type and join must stand for the same corners, or the two
// outlines differ though neither is wrong.
struct OffsetRequest {
    double distance;  // positive: outwards
    int16_t type;
    const char* join;  // shapely's name for the same corners
};

const OffsetRequest kRound[] = {{2, kOffsetRoundCorners, "round"}, {-2, kOffsetRoundCorners, "round"},
                                {0.7, kOffsetRoundCorners, "round"}, {-0.7, kOffsetRoundCorners, "round"}};
const OffsetRequest kExtended[] = {{2, kOffsetExtendedCorners, "mitre"}, {-2, kOffsetExtendedCorners, "mitre"},
                                   {0.7, kOffsetExtendedCorners, "mitre"}, {-0.7, kOffsetExtendedCorners, "mitre"}};

// SetParams turns the sign of the distance by the winding of the curve, so SetCurve has to come
// first. The engine keeps a pointer to outline, which is declared before it and so outlives it. A
// failed Compute is recorded but does not end the function.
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

std::string RingsJson(const std::vector<PointArray>& rings) {
    std::string json = "[";
    // A size above 1 means that something already follows the opening bracket, so a comma is due.
    // Two rings give "[r1, r2]", none give "[]".
    for (const PointArray& ring : rings) json += (json.size() > 1 ? ", " : "") + kestrix_test::PointsJson(ring);
    return json + "]";
}

// Every offset of every polygon within 1e-3 (Hausdorff distance) of shapely's buffer outline.
void ExpectShapelyBuffers(const std::vector<PointArray>& polygons, const std::vector<OffsetRequest>& requests) {
    // Filled in step with the requests in json, so that labels[i] describes answers[i].
    std::vector<std::string> labels;
    std::string json = "[";
    for (size_t k = 0; k < polygons.size(); ++k) {
        for (const OffsetRequest& request : requests) {
            const std::vector<PointArray> rings = OffsetOutline(polygons[k], request);
            // The std::string around the separator is needed because two plain character pointers
            // cannot be added. The outer array stays open until the oracle is called.
            json += std::string(json.size() > 1 ? ", " : "") + "{\"polygon\": " + kestrix_test::PointsJson(polygons[k]) +
                    ", \"tolerance\": 0.001, \"distance\": " + std::to_string(request.distance) + ", \"join\": \"" + request.join +
                    "\", \"rings\": " + RingsJson(rings) + "}";
            labels.push_back("polygon " + std::to_string(k) + (k % 2 ? " (clockwise)" : " (counter-clockwise)") +
                             ", distance " + std::to_string(request.distance) + ", " + request.join);
        }
    }
    // One oracle run answers all the requests together, in place of one Python process for each
    // offset.
    const std::vector<std::string> answers = kestrix_test::RunShapelyOracle("buffer-within", json + "]");
    // Ends this function on a mismatch, since the loop below indexes answers by the positions of
    // labels.
    ASSERT_EQ(answers.size(), labels.size());
    for (size_t i = 0; i < labels.size(); ++i)
        EXPECT_EQ(answers[i], "within") << labels[i] << ": Hausdorff distance " << answers[i];
}

class CurveOffsetOracle : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so a machine without shapely
        // reports skipped tests and not failed ones.
        if (!kestrix_test::ShapelyAvailable()) GTEST_SKIP() << "shapely for /usr/bin/python3 is not installed";
    }
};

TEST_F(CurveOffsetOracle, RandomPolygonsMatchShapelyBuffers) {
    const auto polygons = kestrix_test::RandomStarPolygons(20, {12, 5.0, 10.0}, 2024);
    ExpectShapelyBuffers(polygons, {{2, kOffsetRoundCorners, "round"}, {-2, kOffsetRoundCorners, "round"},
                                    {2, kOffsetExtendedCorners, "mitre"}, {-2, kOffsetExtendedCorners, "mitre"}});
}

// Deep notches: inwards the outline splits into several loops, outwards the notches close over.
TEST_F(CurveOffsetOracle, PolygonsWithNarrowPartsMatchShapelyWithRoundCorners) {
    const auto polygons = kestrix_test::RandomStarPolygons(20, {20, 2.0, 10.0}, 7);
    ExpectShapelyBuffers(polygons, std::vector<OffsetRequest>(std::begin(kRound), std::end(kRound)));
}

TEST_F(CurveOffsetOracle, PolygonsWithNarrowPartsMatchShapelyWithExtendedCorners) {
    const auto polygons = kestrix_test::RandomStarPolygons(20, {20, 2.0, 10.0}, 7);
    ExpectShapelyBuffers(polygons, std::vector<OffsetRequest>(std::begin(kExtended), std::end(kExtended)));
}

}  // namespace
}  // namespace kestrix
