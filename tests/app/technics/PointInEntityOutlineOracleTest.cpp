// Containment against shapely's Polygon.contains on seeded points away from the edges.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/technics/raster/ScanLineGenerator.h"
#include "platform/ge/Polyline2d.h"
#include "tests/commands/base/RandomPolygons.h"
#include "tests/support/Oracle.h"

namespace {

// Together with the count below this gives 20 x 500 = 10,000 points, less those skipped for lying
// too near an edge.
constexpr int kPolygonCount = 20;
constexpr int kPointsPerPolygon = 500;

TEST(PointInEntityOutlineOracle, AgreesWithShapely) {
    const auto outlines = kestrix_test::RandomStarPolygons(kPolygonCount, {16, 3.0, 10.0}, 99);
    // The fixed seed makes each run draw the same offsets, so a failing polygon and point number
    // can be reproduced.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> offset(-11.0, 11.0);
    testing_support::Oracle oracle;
    std::vector<kestrix::PointArray> points(outlines.size());
    for (size_t k = 0; k < outlines.size(); ++k) {
        double cx = 0.0, cy = 0.0;
        // The last point stays out of both sum and divisor, so a closing copy of the first cannot
        // pull the centre towards it: 17 points are averaged over 16.
        for (size_t i = 0; i + 1 < outlines[k].size(); ++i) cx += outlines[k][i].x, cy += outlines[k][i].y;
        cx /= static_cast<double>(outlines[k].size() - 1), cy /= static_cast<double>(outlines[k].size() - 1);
        for (int i = 0; i < kPointsPerPolygon; ++i) points[k].emplace_back(cx + offset(random), cy + offset(random));
        // Queries are only collected here and answered by the single run after the loop; the
        // polygon's index is the key that finds its answer again.
        oracle.Add("inside", std::to_string(k),
                   testing_support::Points(outlines[k]) + " " + testing_support::Points(points[k]));
    }
    const auto answers = oracle.Run();
    ASSERT_EQ(answers.size(), outlines.size());
    for (size_t k = 0; k < outlines.size(); ++k) {
        kestrix::GeoCurveEntity item(std::make_unique<ge::Polyline2d>(outlines[k]));
        const std::vector<double>& answer = answers.at(std::to_string(k));
        ASSERT_EQ(answer.size(), points[k].size());
        for (size_t i = 0; i < points[k].size(); ++i) {
            if (answer[i] == 0.0) continue;  // within 1e-6 of an edge
            // The oracle answers with a signed number and the function with 1 or 0, so only the
            // sign is compared: 0.4 expects 1, -0.4 expects 0.
            EXPECT_EQ(technics::PointInEntityOutline(item, points[k][i].x, points[k][i].y), answer[i] > 0 ? 1 : 0)
                << "polygon " << k << " point " << i;
        }
    }
}

}  // namespace
