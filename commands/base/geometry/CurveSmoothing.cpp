#include "commands/base/geometry/CurveSmoothing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "commands/base/geometry/PointSmoother.h"
#include "commands/base/geometry/VertexLists.h"
#include "platform/com/ErrorInfo.h"

namespace kestrix {

namespace {

constexpr double kRadiansToDegrees = 57.295780490442965;
constexpr double kClosingTolerance = 0.0001;
constexpr double kDuplicateTolerance = 0.001;
constexpr double kSmoothingStep = 0.15;
// A sharp turn ends a run only where the segment after it is longer than this.
constexpr double kCornerSegment = 0.5;

double SegmentLength(const Vertex& a, const Vertex& b) { return std::hypot(b.x - a.x, b.y - a.y); }

double TurnDegrees(const Vertex& prev, const Vertex& here, const Vertex& next) {
    return AngleBetweenVectorsDeg(here.x - prev.x, here.y - prev.y, 0.0, next.x - here.x, next.y - here.y, 0.0);
}

// The index of the last vertex of the run that starts at `first`. The run stops before a segment
// longer than maxLen, also the one into the last vertex, so that such a segment always stays
// straight; it stops at a sharp corner followed by a segment longer than kCornerSegment.
size_t RunEnd(const VertexArray& v, size_t first, double maxLen, double cornerDeg) {
    const size_t n = v.size();
    for (size_t f = first + 1; f < n; ++f) {
        if (SegmentLength(v[f - 1], v[f]) > maxLen) return f - 1;
        if (f + 1 == n) return f;
        if (TurnDegrees(v[f - 1], v[f], v[f + 1]) > cornerDeg && SegmentLength(v[f], v[f + 1]) > kCornerSegment)
            return f;
    }
    return n - 1;
}

[[noreturn]] void RefuseSmoothing() {
    throw com::ComError(E_INVALIDARG, GUID_NULL, "The curve cannot be smoothed into so many points.");
}

void AppendSmoothedRun(const VertexArray& v, size_t first, size_t last, VertexArray& result) {
    TaggedPointList run, smoothed;
    run.reserve(last - first + 1);
    for (size_t i = first; i <= last; ++i) run.push_back({v[i].x, v[i].y, 0});
    PointSmoother smoother;
    if (!smoother.SmoothPointList(run, smoothed, kSmoothingStep)) RefuseSmoothing();
    if (result.size() + smoothed.size() > static_cast<size_t>(kMaxSampleCount)) RefuseSmoothing();
    for (const TaggedPoint& p : smoothed) result.push_back({p.x, p.y, 0.0, 0});
}

}  // namespace

double AngleBetweenVectorsDeg(double ux, double uy, double uz, double vx, double vy, double vz) {
    const double lengths = std::sqrt(ux * ux + uy * uy + uz * uz) * std::sqrt(vx * vx + vy * vy + vz * vz);
    if (!(lengths > 0.0)) return 0.0;
    const double c = std::clamp((ux * vx + uy * vy + uz * vz) / lengths, -1.0, 1.0);
    return std::acos(c) * kRadiansToDegrees;
}

VertexArray SmoothCurve(IUxGeEntity2d* curve, double maxLen, double cornerDeg) {
    VertexArray v = CurveToCubicVertexList(curve);
    const bool closed = !v.empty() && std::fabs(v.front().x - v.back().x) < kClosingTolerance &&
                        std::fabs(v.front().y - v.back().y) < kClosingTolerance;
    RemoveNearDuplicates(v, kDuplicateTolerance);
    VertexArray result;
    for (size_t first = 0; first < v.size();) {
        const size_t last = RunEnd(v, first, maxLen, cornerDeg);
        AppendSmoothedRun(v, first, last, result);
        first = last + 1;
    }
    if (closed && !result.empty()) result.push_back(result.front());
    RemoveNearDuplicates(result, kDuplicateTolerance);
    return result;
}

}  // namespace kestrix
