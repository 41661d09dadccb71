#include "platform/gdi/Curves.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gdi {

namespace {

constexpr double kFlatness = 0.2;  // pixels
constexpr int kMaxDepth = 30;

PointF Mid(PointF a, PointF b) { return PointF{(a.x + b.x) / 2, (a.y + b.y) / 2}; }

bool OutsideBox(PointF p0, PointF p1, PointF p2, PointF p3, const VisibleBox& box) {
    const double xs[] = {p0.x, p1.x, p2.x, p3.x};
    const double ys[] = {p0.y, p1.y, p2.y, p3.y};
    return *std::max_element(xs, xs + 4) < box.left || *std::min_element(xs, xs + 4) > box.right ||
           *std::max_element(ys, ys + 4) < box.top || *std::min_element(ys, ys + 4) > box.bottom;
}

// The largest squared second difference s with 0.75 * sqrt(s) <= kFlatness as computed in
// doubles. Both roundings are monotonic, so the comparison with it decides exactly as the square
// root would, without taking one per piece of every curve.
double FlatLimit() {
    double lo = 0;
    double hi = 1;
    while (0.75 * std::sqrt(hi) <= kFlatness) hi *= 2;
    // The doubles between lo (flat) and hi (not) halve until they are neighbours.
    while (std::nextafter(lo, hi) < hi) {
        const double mid = lo + (hi - lo) / 2;
        (0.75 * std::sqrt(mid) <= kFlatness ? lo : hi) = mid;
    }
    return lo;
}

// The polyline through the control points' thirds is within 3/4 of the larger second
// difference of the curve.
bool IsFlat(PointF p0, PointF p1, PointF p2, PointF p3) {
    static const double limit = FlatLimit();
    const double ax = p0.x - 2 * p1.x + p2.x;
    const double ay = p0.y - 2 * p1.y + p2.y;
    const double bx = p1.x - 2 * p2.x + p3.x;
    const double by = p1.y - 2 * p2.y + p3.y;
    return std::max(ax * ax + ay * ay, bx * bx + by * by) <= limit;
}

bool InsideBox(PointF p0, PointF p1, PointF p2, PointF p3, const VisibleBox& box) {
    auto inside = [&box](PointF p) {
        return p.x >= box.left && p.x <= box.right && p.y >= box.top && p.y <= box.bottom;
    };
    return inside(p0) && inside(p1) && inside(p2) && inside(p3);
}

// Halves the segment until its pieces are flat or out of view, first half first, and appends
// each piece's end. With a stack of the halves still to do instead of recursion, the control
// points are not saved and restored round every call. `visible` turns null once the control
// points lie inside the box: the halves' control points lie between their parents', so no part
// can leave it any more.
void Subdivide(PointF p0, PointF p1, PointF p2, PointF p3, const VisibleBox* visible, std::vector<PointF>& out) {
    struct Piece {
        PointF p0, p1, p2, p3;
        const VisibleBox* visible;
        int depth;
    };
    Piece pending[kMaxDepth + 1];  // each level leaves at most one second half behind
    int count = 0;
    pending[count++] = Piece{p0, p1, p2, p3, visible, 0};
    while (count > 0) {
        const Piece piece = pending[--count];
        const auto& [q0, q1, q2, q3, view, depth] = piece;
        if (depth >= kMaxDepth || (view && OutsideBox(q0, q1, q2, q3, *view)) || IsFlat(q0, q1, q2, q3)) {
            out.push_back(q3);
            continue;
        }
        const VisibleBox* halvesView = view && InsideBox(q0, q1, q2, q3, *view) ? nullptr : view;
        const PointF p01 = Mid(q0, q1);
        const PointF p12 = Mid(q1, q2);
        const PointF p23 = Mid(q2, q3);
        const PointF p012 = Mid(p01, p12);
        const PointF p123 = Mid(p12, p23);
        const PointF middle = Mid(p012, p123);
        pending[count++] = Piece{middle, p123, p23, q3, halvesView, depth + 1};
        pending[count++] = Piece{q0, p01, p012, middle, halvesView, depth + 1};
    }
}

}  // namespace

void FlattenBezier(PointF p0, PointF p1, PointF p2, PointF p3, const VisibleBox& visible, std::vector<PointF>& out) {
    Subdivide(p0, p1, p2, p3, &visible, out);
}

void FlattenEllipseArc(PointF centre, double rx, double ry, double start, double sweep, const VisibleBox& visible,
                       std::vector<PointF>& out) {
    auto pointAt = [&](double t) { return PointF{centre.x + rx * std::cos(t), centre.y - ry * std::sin(t)}; };
    auto tangentAt = [&](double t) { return PointF{-rx * std::sin(t), -ry * std::cos(t)}; };
    out.push_back(pointAt(start));
    const int quarters = std::max(1, int(std::ceil(std::abs(sweep) / (std::numbers::pi / 2) - 1e-9)));
    const double step = sweep / quarters;
    const double handle = 4.0 / 3.0 * std::tan(step / 4);
    for (int i = 0; i < quarters; ++i) {
        const double t0 = start + step * i;
        const double t1 = start + step * (i + 1);
        const PointF p0 = pointAt(t0);
        const PointF p3 = pointAt(t1);
        const PointF d0 = tangentAt(t0);
        const PointF d1 = tangentAt(t1);
        FlattenBezier(p0, PointF{p0.x + handle * d0.x, p0.y + handle * d0.y},
                      PointF{p3.x - handle * d1.x, p3.y - handle * d1.y}, p3, visible, out);
    }
}

}  // namespace gdi
