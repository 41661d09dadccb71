#pragma once
// Flattening of cubic Bezier runs of a vertex list into straight pieces. A span is four
// consecutive vertices (anchor, outgoing control, incoming control, next anchor); a cubic vertex
// list holds, per anchor, its incoming control, the anchor and its outgoing control, so span k
// runs over vertices 3k+1 .. 3k+4.
#include "commands/base/geometry/GeometryTypes.h"

namespace kestrix {

// Flattening tolerances below this are raised to it, so that a zero or tiny tolerance cannot
// split without end.
inline constexpr double kMinFlatnessTolerance = 1e-6;
// A span is split at most this many times deep; deeper pieces count as flat.
inline constexpr int kMaxFlatteningDepth = 16;

// Both controls lie within `tolerance` of the chord P0-P3; a span whose ends coincide is flat.
bool IsBezierSpanFlat(const Vertex* span, double tolerance);

// The two halves at t = 0.5: P0, M01, M012, M0123, M123, M23, P3. New vertices carry only x, y.
void SplitBezierSpan(const Vertex* span, Vertex* halves);

// The span as vertices of flat pieces (its ends included, exact repeats removed).
void FlattenBezierSpan(const Vertex* span, VertexArray& out, double tolerance);

// Every whole span of a cubic vertex list (at least four vertices), and with `closed` the closing
// span (vertex n-2, n-1, 0, 1), flattened one after the other; exact repeats removed.
void FlattenBezierPath(const VertexArray& vertices, bool closed, VertexArray& out, double tolerance);

}  // namespace kestrix
