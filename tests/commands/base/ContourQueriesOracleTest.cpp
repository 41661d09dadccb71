// The point-in-polygon test against shapely on random polygons.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "commands/base/geometry/ContourQueries.h"
#include "tests/commands/base/RandomPolygons.h"
#include "tests/support/Oracle.h"

namespace kestrix {
namespace {

TEST(PointInPolygonTest, AgreesWithShapelyOnRandomPolygons) {
    const auto polygons = kestrix_test::RandomStarPolygons(20, {}, 4711);
    // Fixed seeds for the polygons and the points make a failure repeatable.
    std::mt19937 random(99);
    std::uniform_real_distribution<double> offset(-12, 12);
    std::vector<PointArray> pointSets;
    testing_support::Oracle oracle;
    for (const PointArray& polygon : polygons) {
        // Midway between the first vertex and the one half the list further on. With (10, 0) and
        // (0, 4) that gives (5, 2). The points are scattered up to 12 units around it.
        const ge::Point2d centre = polygon.front() - (polygon.front() - polygon[polygon.size() / 2]) * 0.5;
        PointArray points;
        for (int i = 0; i < 100; ++i) points.emplace_back(centre.x + offset(random), centre.y + offset(random));
        // Rays through the vertices themselves are the hard cases.
        for (const ge::Point2d& v : polygon) points.emplace_back(centre.x + offset(random), v.y);
        // The index serves as the key, so polygon k, point set k and answer k belong together. The
        // key is taken before the set is appended, and the points are written out before they are
        // moved from.
        oracle.Add("inside", std::to_string(pointSets.size()),
                   testing_support::Points(polygon) + "\n" + testing_support::Points(points));
        pointSets.push_back(std::move(points));
    }
    const auto answers = oracle.Run();
    for (size_t k = 0; k < polygons.size(); ++k) {
        const ge::Polyline2d contour(polygons[k]);
        const std::vector<double>& expected = answers.at(std::to_string(k));
        // Stops before the loop below could read past the end of the point set.
        ASSERT_EQ(expected.size(), pointSets[k].size()) << "polygon " << k;
        for (size_t i = 0; i < expected.size(); ++i) {
            const ge::Point2d& p = pointSets[k][i];
            EXPECT_EQ(PointInPolygonTest(contour, p.x, p.y), static_cast<int32_t>(expected[i]))
                << "polygon " << k << " point " << p.x << ", " << p.y;
        }
    }
}

}  // namespace
}  // namespace kestrix
