/*
 * Turns cubic Bezier spans into vertices of straight pieces by halving each span until its
 * controls lie close enough to the chord or the depth limit is reached. A path is flattened span
 * by span into the caller's array, and the repeats where spans join are then removed from the
 * newly added part only.
 */
#include "commands/base/geometry/BezierFlattening.h"

#include <algorithm>

namespace kestrix {

namespace {

Vertex Midpoint(const Vertex& a, const Vertex& b) {
    Vertex m;
    m.x = (a.x + b.x) / 2.0;
    m.y = (a.y + b.y) / 2.0;
    return m;
}

// Removes only neighbouring repeats, so a contour may still return to an earlier vertex.
void RemoveExactRepeats(VertexArray& vertices) {
    vertices.erase(std::unique(vertices.begin(), vertices.end(),
                               [](const Vertex& a, const Vertex& b) { return a.x == b.x && a.y == b.y; }),
                   vertices.end());
}

// Appends the span without its first vertex, split until flat or kMaxFlatteningDepth deep.
void AppendFlattened(const Vertex* span, double tolerance, int depth, VertexArray& out) {
    if (depth >= kMaxFlatteningDepth || IsBezierSpanFlat(span, tolerance)) {
        // The first vertex is left out because the caller or the preceding piece has already added
        // it.
        out.insert(out.end(), span + 1, span + 4);
        return;
    }
    Vertex halves[7];
    SplitBezierSpan(span, halves);
    AppendFlattened(halves, tolerance, depth + 1, out);
    // The halves share vertex 3, the split point, so the second starts there; going left half
    // first keeps the curve's order.
    AppendFlattened(halves + 3, tolerance, depth + 1, out);
}

}  // namespace

bool IsBezierSpanFlat(const Vertex* span, double tolerance) {
    const double cx = span[3].x - span[0].x;
    const double cy = span[3].y - span[0].y;
    const double chordSquared = cx * cx + cy * cy;
    if (chordSquared == 0.0) return true;
    const double limit = tolerance * tolerance * chordSquared;
    for (const int k : {1, 2}) {
        // The cross product is the control's distance from the chord's line times the chord
        // length, so comparing squares needs no root or division. For a chord of 10 and tolerance
        // 0.1 the limit is 1; a control 0.2 off gives e = 2, and 4 exceeds it.
        const double e = cx * (span[0].y - span[k].y) - cy * (span[0].x - span[k].x);
        if (e * e > limit) return false;
    }
    return true;
}

void SplitBezierSpan(const Vertex* span, Vertex* halves) {
    const Vertex m01 = Midpoint(span[0], span[1]);
    const Vertex m12 = Midpoint(span[1], span[2]);
    const Vertex m23 = Midpoint(span[2], span[3]);
    const Vertex m012 = Midpoint(m01, m12);
    const Vertex m123 = Midpoint(m12, m23);
    halves[0] = span[0];
    halves[1] = m01;
    halves[2] = m012;
    halves[3] = Midpoint(m012, m123);
    halves[4] = m123;
    halves[5] = m23;
    halves[6] = span[3];
}

void FlattenBezierSpan(const Vertex* span, VertexArray& out, double tolerance) {
    // Points of the curve only: the flat pieces' controls are not kept.
    VertexArray pieces{span[0]};
    AppendFlattened(span, std::max(tolerance, kMinFlatnessTolerance), 0, pieces);
    VertexArray anchors;
    anchors.reserve(pieces.size() / 3 + 1);
    // Pieces holds one start vertex plus three per flat piece, so every third entry is a point on
    // the curve.
    for (size_t i = 0; i < pieces.size(); i += 3) anchors.push_back(pieces[i]);
    RemoveExactRepeats(anchors);
    out.insert(out.end(), anchors.begin(), anchors.end());
}

void FlattenBezierPath(const VertexArray& vertices, bool closed, VertexArray& out, double tolerance) {
    const size_t n = vertices.size();
    if (n < 4) return;
    const size_t start = out.size();
    // Span k needs vertex 3k+4: a list whose last anchor has no incoming control yet (n-1 a
    // multiple of 3) ends one span sooner, rather than reading past its end.
    for (size_t k = 0; 3 * k + 4 < n; ++k) FlattenBezierSpan(&vertices[3 * k + 1], out, tolerance);
    if (closed) {
        // Last anchor, its outgoing control, then the first anchor's incoming control and the
        // first anchor. With six vertices these are 4, 5, 0 and 1.
        const Vertex closing[4] = {vertices[n - 2], vertices[n - 1], vertices[0], vertices[1]};
        FlattenBezierSpan(closing, out, tolerance);
    }
    // Vertices that were in the output before the call stay untouched, even one equal to the first
    // new vertex.
    VertexArray tail(out.begin() + static_cast<std::ptrdiff_t>(start), out.end());
    RemoveExactRepeats(tail);
    out.resize(start);
    out.insert(out.end(), tail.begin(), tail.end());
}

}  // namespace kestrix
