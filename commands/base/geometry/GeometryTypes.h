#pragma once
// The plain records that the command library's geometry processing hands between its parts:
// point lists, vertex records and the limit on how many points one request may produce.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ge/Point2d.h"
#include "platform/ge/Polyline2d.h"

namespace kestrix {

// A growable list of points; closed contours repeat their first point at the end.
using PointArray = std::vector<ge::Point2d>;

// Polylines made by the to-polyline conversions; the caller owns them.
using PolylineList = std::vector<std::unique_ptr<ge::Polyline2d>>;

// A path vertex: position, a third coordinate and the kind of the run it belongs to (0 ends a
// straight segment, 1 belongs to a cubic span). The nearest-point helpers only read x and y
// and carry the other two fields along.
struct Vertex {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    int16_t kind = 0;
};

using VertexArray = std::vector<Vertex>;

// No single discretisation or smoothing request may produce more points than this: a step
// that is tiny against the curve (a unit mix-up, a corrupt setting) would otherwise exhaust
// memory or run for hours. 4 million points is a 400 m contour at a 0.1 mm step.
inline constexpr int64_t kMaxSampleCount = 4'000'000;

}  // namespace kestrix
