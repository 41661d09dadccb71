#pragma once
// The flat path form of straight runs and cubic Bezier spans that the output side turns into
// polylines.
#include <cstdint>
#include <vector>

namespace shell {

struct Vertex {
    double x = 0;
    double y = 0;
    double z = 0;
    // 0: ends a straight segment (or starts the path); 1: belongs to a cubic Bezier span.
    int16_t kind = 0;
};

using VertexArray = std::vector<Vertex>;

// Turns a cubic control polygon (start point, then two control points and an end point per
// span) into a vertex list: the start point, then per span either its end point alone (a span
// whose control points coincide with its ends is straight) or its two control points and end
// point, all three of kind 1. Only whole spans are read: points after the last whole span are
// ignored, and a polygon of fewer than four points gives its start point alone (or nothing when
// it is empty).
void BezierToVertexList(const VertexArray& controlPolygon, VertexArray& vertices);

}  // namespace shell
