#include "commands/base/geometry/PointSmoother.h"

#include <array>
#include <cmath>

#include "commands/base/geometry/GeometryTypes.h"

namespace kestrix {

namespace {

// First and last points this close make a closed list.
constexpr double kClosedListTolerance = 1e-7;
// Spans are never sampled more finely than every 0.1 along their chord.
constexpr double kFinestSpacing = 0.1;

struct Span {
    TaggedPoint a, b, c, d;
};

TaggedPoint Reflect(const TaggedPoint& end, const TaggedPoint& inner) {
    return {2.0 * end.x - inner.x, 2.0 * end.y - inner.y, 0};
}

double Chord(const TaggedPoint& p, const TaggedPoint& q) { return std::hypot(q.x - p.x, q.y - p.y); }

// The four control points of span i (from point i to point i + 1). A closed list wraps around
// its m distinct points; an open one reflects its end points outwards.
Span SpanAt(const TaggedPointList& points, size_t i, bool closed) {
    const size_t n = points.size();
    if (closed) {
        const size_t m = n - 1;
        return {points[(i + m - 1) % m], points[i % m], points[(i + 1) % m], points[(i + 2) % m]};
    }
    const TaggedPoint before = i > 0 ? points[i - 1] : Reflect(points[0], points[1]);
    const TaggedPoint after = i + 2 < n ? points[i + 2] : Reflect(points[n - 1], points[n - 2]);
    return {before, points[i], points[i + 1], after};
}

// The step count SampleCubicSpan will use for a chord and a requested count.
int64_t EffectiveSteps(double chord, int64_t requested) {
    const int64_t steps = chord / static_cast<double>(requested) >= kFinestSpacing
                              ? requested
                              : static_cast<int64_t>(chord / kFinestSpacing);
    return steps < 1 ? 1 : steps;
}

int64_t RequestedSteps(double chord, double step) {
    const int64_t steps = static_cast<int64_t>(chord / step);
    return steps < 1 ? 1 : steps;
}

bool AllFinite(const TaggedPointList& points) {
    for (const TaggedPoint& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    return true;
}

// The number of points the smoothing will append, or -1 when it would exceed the limit.
int64_t PlannedPointCount(const TaggedPointList& points, double step) {
    int64_t total = 1;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const double chord = Chord(points[i], points[i + 1]);
        if (chord / step > static_cast<double>(kMaxSampleCount)) return -1;
        total += EffectiveSteps(chord, RequestedSteps(chord, step));
        if (total > kMaxSampleCount) return -1;
    }
    return total;
}

// The uniform cubic B-spline of the four points at t in [0, 1]: from (Pa + 4 Pb + Pc) / 6 to
// (Pb + 4 Pc + Pd) / 6.
std::array<double, 2> BSplinePoint(const TaggedPoint& pa, const TaggedPoint& pb, const TaggedPoint& pc,
                                   const TaggedPoint& pd, double t) {
    auto coordinate = [t](double a, double b, double c, double d) {
        const double a0 = (a + 4.0 * b + c) / 6.0;
        const double a1 = (3.0 * c - 3.0 * a) / 6.0;
        const double a2 = (3.0 * a - 6.0 * b + 3.0 * c) / 6.0;
        const double a3 = (-a + 3.0 * b - 3.0 * c + d) / 6.0;
        return a0 + t * (a1 + t * (a2 + t * a3));
    };
    return {coordinate(pa.x, pb.x, pc.x, pd.x), coordinate(pa.y, pb.y, pc.y, pd.y)};
}

// The cubic from Pb to Pc whose end tangents are the unit directions Pa->Pc and Pb->Pd, at the
// fraction t of the chord length (a span of no length stays on Pb).
std::array<double, 2> TangentCubicPoint(const TaggedPoint& pa, const TaggedPoint& pb, const TaggedPoint& pc,
                                        const TaggedPoint& pd, double t) {
    const double length = Chord(pb, pc);
    if (!(length > 0.0)) return {pb.x, pb.y};
    auto unit = [](double x, double y) {
        const double l = std::hypot(x, y);
        return l > 0.0 ? std::array<double, 2>{x / l, y / l} : std::array<double, 2>{0.0, 0.0};
    };
    const auto t1 = unit(pc.x - pa.x, pc.y - pa.y);
    const auto t2 = unit(pd.x - pb.x, pd.y - pb.y);
    const double s = length * t;
    auto coordinate = [&](int axis, double start, double delta) {
        return start + t1[axis] * s + (3.0 * delta - length * (2.0 * t1[axis] + t2[axis])) / (length * length) * s * s +
               (length * (t1[axis] + t2[axis]) - 2.0 * delta) / (length * length * length) * s * s * s;
    };
    return {coordinate(0, pb.x, pc.x - pb.x), coordinate(1, pb.y, pc.y - pb.y)};
}

}  // namespace

bool PointSmoother::SmoothPointList(const TaggedPointList& input, TaggedPointList& output, double step) {
    if (!(step > 0.0) || !std::isfinite(step) || !AllFinite(input)) return false;
    if (input.size() <= 2) {
        output.insert(output.end(), input.begin(), input.end());
        return true;
    }
    const int64_t planned = PlannedPointCount(input, step);
    if (planned < 0) return false;
    output.reserve(output.size() + static_cast<size_t>(planned));
    const bool closed = Chord(input.front(), input.back()) < kClosedListTolerance;
    std::vector<double> xs, ys;
    for (size_t i = 0; i + 1 < input.size(); ++i) {
        const Span span = SpanAt(input, i, closed);
        const auto steps = static_cast<int32_t>(RequestedSteps(Chord(input[i], input[i + 1]), step));
        SampleCubicSpan(span.a, span.b, span.c, span.d, steps, xs, ys, kSpanBSpline);
        // Consecutive spans share their joint: only the first span contributes its first sample.
        for (size_t j = i == 0 ? 0 : 1; j < xs.size(); ++j) output.push_back({xs[j], ys[j], 0});
    }
    return true;
}

int32_t PointSmoother::SampleCubicSpan(const TaggedPoint& pa, const TaggedPoint& pb, const TaggedPoint& pc,
                                       const TaggedPoint& pd, int32_t steps, std::vector<double>& xs,
                                       std::vector<double>& ys, int32_t mode) {
    xs.clear();
    ys.clear();
    if (steps < 1 || (mode != kSpanBSpline && mode != kSpanTangentCubic)) return 0;
    const double chord = Chord(pb, pc);
    if (!std::isfinite(chord) || chord / kFinestSpacing > static_cast<double>(kMaxSampleCount)) return 0;
    const int64_t effective = EffectiveSteps(chord, steps);
    if (effective > kMaxSampleCount) return 0;
    const auto k = static_cast<int32_t>(effective);
    xs.reserve(k + 1);
    ys.reserve(k + 1);
    for (int32_t j = 0; j <= k; ++j) {
        const double t = static_cast<double>(j) / k;
        const auto [x, y] =
            mode == kSpanBSpline ? BSplinePoint(pa, pb, pc, pd, t) : TangentCubicPoint(pa, pb, pc, pd, t);
        xs.push_back(x);
        ys.push_back(y);
    }
    return k;
}

}  // namespace kestrix
