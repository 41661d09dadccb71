#pragma once
// Random simple polygons for the oracle tests and the benchmark: star-shaped around a centre,
// so that they never cross themselves, with corners from shallow to sharp.
#include <cstdint>
#include <vector>

#include "commands/base/geometry/GeometryTypes.h"

namespace kestrix_test {

struct PolygonShape {
    int vertexCount = 12;
    double minRadius = 5.0;
    double maxRadius = 10.0;
};

// Closed point lists (first point repeated at the end), alternately counter-clockwise and
// clockwise, the same for the same seed.
std::vector<kestrix::PointArray> RandomStarPolygons(int count, const PolygonShape& shape, uint32_t seed);

}  // namespace kestrix_test
