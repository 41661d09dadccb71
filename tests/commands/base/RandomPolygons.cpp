/*
 * Builds each polygon by walking once around a random centre with jittered angles and radii, all
 * drawn from one seeded generator.
 */
#include "tests/commands/base/RandomPolygons.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace kestrix_test {

std::vector<kestrix::PointArray> RandomStarPolygons(int count, const PolygonShape& shape, uint32_t seed) {
    std::mt19937 random(seed);
    // Below half a sector, so neighbours cannot swap places: their angles stay at least 1 - 0.7 =
    // 0.3 sectors apart, or 9 degrees with 12 vertices.
    std::uniform_real_distribution<double> jitter(-0.35, 0.35);
    std::uniform_real_distribution<double> radius(shape.minRadius, shape.maxRadius);
    std::uniform_real_distribution<double> centre(-50.0, 50.0);
    std::vector<kestrix::PointArray> polygons;
    for (int k = 0; k < count; ++k) {
        const double cx = centre(random), cy = centre(random);
        kestrix::PointArray points;
        for (int i = 0; i < shape.vertexCount; ++i) {
            const double angle = 2.0 * M_PI * (i + jitter(random)) / shape.vertexCount;
            const double r = radius(random);
            points.emplace_back(cx + r * std::cos(angle), cy + r * std::sin(angle));
        }
        // Reversed before the closing point is added, so that the repeated point matches the new
        // first one.
        if (k % 2 == 1) std::reverse(points.begin(), points.end());
        points.push_back(points.front());
        polygons.push_back(std::move(points));
    }
    return polygons;
}

}  // namespace kestrix_test
