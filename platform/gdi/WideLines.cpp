/*
 * Turns polylines into horizontal runs of pixels for pens wider than one pixel. Begin sets the
 * clip box, radius and dash pattern and empties both lists. AddPolyline hands its segments on in
 * order; each is cut to the neighbourhood of the clip box, split into dashes and gaps, and filled
 * row by row as a capsule, a bar with round ends. The distance travelled is carried from segment
 * to segment, so the order of calls decides where dashes fall. The runs may overlap until Finish
 * has normalized them.
 */
#include "platform/gdi/WideLines.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace gdi {

namespace {

// Dashes are round-capped, so a dash of length 3 widths shows as 4 and a gap of 2 as 1; a dot is
// a dash of length 0, a round spot one width across.
void SetWidePattern(int penStyle, double width, std::vector<double>& pattern) {
    static constexpr double kDash[] = {3, 2};
    static constexpr double kDot[] = {0, 2};
    static constexpr double kDashDot[] = {3, 2, 0, 2};
    static constexpr double kDashDotDot[] = {3, 2, 0, 2, 0, 2};
    std::span<const double> lengths;
    switch (penStyle) {
    case PS_DASH:
        lengths = kDash;
        break;
    case PS_DOT:
        lengths = kDot;
        break;
    case PS_DASHDOT:
        lengths = kDashDot;
        break;
    case PS_DASHDOTDOT:
        lengths = kDashDotDot;
        break;
    // Other styles leave lengths empty, and an empty pattern is drawn as a solid line.
    default:
        break;
    }
    pattern.clear();
    for (double length : lengths) pattern.push_back(length * width);
}

// Pixel centres on the exact edge of an even-width line go to its upper and left side, so a line
// of width 2 covers two rows, not three.
constexpr double kTieBias = 1.0 / 256;

using Interval = std::optional<std::pair<double, double>>;

// The x for which lo <= slope * x + offset <= hi.
Interval SolveLinear(double slope, double offset, double lo, double hi) {
    // With slope 0 the condition does not depend on x: it holds for the whole row or for none of
    // it.
    if (slope == 0) {
        if (offset < lo || offset > hi) return std::nullopt;
        return std::pair{-HUGE_VAL, HUGE_VAL};
    }
    double a = (lo - offset) / slope;
    double b = (hi - offset) / slope;
    if (a > b) std::swap(a, b);
    return std::pair{a, b};
}

Interval Intersect(Interval a, Interval b) {
    if (!a || !b) return std::nullopt;
    const double lo = std::max(a->first, b->first);
    const double hi = std::min(a->second, b->second);
    if (lo > hi) return std::nullopt;
    return std::pair{lo, hi};
}

// Also covers the space between a and b. That is right for a capsule, which is convex, so its
// pixels in a row form one unbroken run.
Interval Hull(Interval a, Interval b) {
    if (!a) return b;
    if (!b) return a;
    return std::pair{std::min(a->first, b->first), std::max(a->second, b->second)};
}

Interval DiscRow(PointF centre, double radius, double y) {
    const double dy = y - centre.y;
    if (std::abs(dy) > radius) return std::nullopt;
    const double half = std::sqrt(radius * radius - dy * dy);
    return std::pair{centre.x - half, centre.x + half};
}

// The part [t0, t1] of the segment inside the box (Liang-Barsky), or nothing.
std::optional<std::pair<double, double>> VisiblePart(PointF a, PointF b, double left, double top, double right,
                                                     double bottom) {
    double t0 = 0;
    double t1 = 1;
    const double d[2] = {b.x - a.x, b.y - a.y};
    const double lo[2] = {left - a.x, top - a.y};
    const double hi[2] = {right - a.x, bottom - a.y};
    for (int axis = 0; axis < 2; ++axis) {
        // A segment parallel to this pair of sides is between them for its whole length or not at
        // all, and dividing by d would fail.
        if (d[axis] == 0) {
            if (lo[axis] > 0 || hi[axis] < 0) return std::nullopt;
            continue;
        }
        double ta = lo[axis] / d[axis];
        double tb = hi[axis] / d[axis];
        // ta is where the segment enters the slab and tb where it leaves. From x = 0 to 10 with
        // sides at 4 and 20 they are 0.4 and 2, so [0.4, 1] remains.
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return std::nullopt;
    }
    return std::pair{t0, t1};
}

}  // namespace

void WideLines::Begin(const ClipBox& clip, int width, int penStyle, bool collectGaps) {
    clip_ = clip;
    radius_ = width / 2.0;
    SetWidePattern(penStyle, width, pattern_);
    collectGaps_ = collectGaps && !pattern_.empty();
    period_ = 0;
    for (double length : pattern_) period_ += length;
    // The dash phase restarts here and not in AddPolyline, so several polylines of one figure
    // continue one pattern.
    travelled_ = 0;
    pen_.clear();
    gaps_.clear();
}

void WideLines::AddPolyline(std::span<const PointF> points, bool closed) {
    // A single point becomes a segment of length 0, which shows as a round spot.
    if (points.size() == 1) AddSegment(points[0], points[0]);
    for (std::size_t i = 1; i < points.size(); ++i) AddSegment(points[i - 1], points[i]);
    // With two points the closing segment would only retrace the first.
    if (closed && points.size() > 2) AddSegment(points.back(), points.front());
}

void WideLines::AddSegment(PointF from, PointF to) {
    const double length = std::hypot(to.x - from.x, to.y - from.y);
    // An end made by cutting lies at least this far outside the clip box, so its round cap cannot
    // reach a pixel inside.
    const double margin = radius_ + 2;
    const auto visible =
        VisiblePart(from, to, clip_.left - margin, clip_.top - margin, clip_.right + margin, clip_.bottom + margin);
    const double start = travelled_;
    // Counted before the visibility test, so that a hidden segment still moves the dashes of the
    // next one along.
    travelled_ += length;
    if (!visible) return;
    auto pointAt = [&](double along) {
        const double t = length > 0 ? along / length : 0;
        return PointF{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
    };
    const double u0 = visible->first * length;
    const double u1 = visible->second * length;
    if (pattern_.empty()) {
        AddCapsule(pointAt(u0), pointAt(u1), pen_);
        return;
    }
    // Walk the dashes and gaps of the pattern that overlap [u0, u1]; u is the distance along this segment.
    double stretchStart = u0 - std::fmod(start + u0, period_);
    // The first stretch starts at or before u0. At width 4 a dash is 12 and a gap 8; with 30
    // already travelled, fmod gives 10, so the dash began at -10 and its last 2 pixels fall on
    // this segment. Dots have length 0 and do not advance the walk; the gaps after them do.
    for (std::size_t i = 0; stretchStart <= u1; i = (i + 1) % pattern_.size()) {
        const double stretchEnd = stretchStart + pattern_[i];
        const bool on = i % 2 == 0;
        if (stretchEnd >= u0 && (on || collectGaps_)) {
            const PointF a = pointAt(std::max(stretchStart, u0));
            const PointF b = pointAt(std::min(stretchEnd, u1));
            AddCapsule(a, b, on ? pen_ : gaps_);
        }
        stretchStart = stretchEnd;
    }
}

void WideLines::AddCapsule(PointF from, PointF to, std::vector<Span>& out) const {
    const PointF a{from.x - kTieBias, from.y - kTieBias};
    const PointF b{to.x - kTieBias, to.y - kTieBias};
    const double r = radius_;
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    const double length = std::sqrt(lengthSquared);
    // The tie bias acts here too: a level line of width 2 at y = 5 gets rows ceil(3.996) = 4 to
    // floor(5.996) = 5.
    const double top = std::max<double>(clip_.top, std::ceil(std::min(a.y, b.y) - r));
    const double bottom = std::min<double>(clip_.bottom - 1, std::floor(std::max(a.y, b.y) + r));
    for (double y = top; y <= bottom; ++y) {
        Interval row = Hull(DiscRow(a, r, y), DiscRow(b, r, y));
        if (lengthSquared > 0) {
            // Between the end discs: the projection on the segment lies within it, and the
            // distance across is at most r.
            const Interval along = SolveLinear(dx, (y - a.y) * dy - a.x * dx, 0, lengthSquared);
            // This bounds the cross product, which is the distance across times the length, hence
            // r * length. Neither division nor square root is needed per row.
            const Interval across = SolveLinear(-dy, dx * (y - a.y) + dy * a.x, -r * length, r * length);
            row = Hull(row, Intersect(along, across));
        }
        if (!row) continue;
        const double x0 = std::max<double>(clip_.left, std::ceil(row->first));
        const double x1 = std::min<double>(clip_.right - 1, std::floor(row->second));
        // An interval between two pixel centres, or beside the clip box, gives x0 > x1 and no run.
        // The stored end is one past the last pixel.
        if (x0 <= x1) out.push_back(Span{std::int32_t(y), std::int32_t(x0), std::int32_t(x1) + 1});
    }
}

void WideLines::Finish() {
    // The lists are normalized separately. Gaps have round ends as well, so a pixel near the end
    // of a dash can be in both.
    NormalizeSpans(pen_);
    NormalizeSpans(gaps_);
}

}  // namespace gdi
