#pragma once
// Smoothing a polyline's vertex list into a denser list along a uniform cubic B-spline, so that
// a jagged polyline becomes a smooth curve. The smooth-lines command asks for a step of 0.15.
#include <cstdint>
#include <vector>

namespace kestrix {

// One point of the smoother's input and output. Sampled points carry tag 0; points copied
// unchanged keep their tag.
struct TaggedPoint {
    double x = 0.0;
    double y = 0.0;
    int32_t tag = 0;
};

using TaggedPointList = std::vector<TaggedPoint>;

// Modes of SampleCubicSpan.
inline constexpr int32_t kSpanTangentCubic = 1;  // through Pb and Pc, chord directions as tangents
inline constexpr int32_t kSpanBSpline = 2;       // uniform cubic B-spline of the four points

class PointSmoother {
public:
    PointSmoother() = default;
    virtual ~PointSmoother() = default;

    // Appends the smoothed points of `input` to `output`: one cubic B-spline span per input
    // segment, sampled about every `step` along its chord, each joint once. A list whose first
    // and last points lie within 1e-7 is smoothed as a closed loop and its output closes on
    // itself. Lists of two points or fewer are copied unchanged. Returns false, appending
    // nothing, for a step that is not positive, a non-finite coordinate, or a request for more
    // than kMaxSampleCount points.
    bool SmoothPointList(const TaggedPointList& input, TaggedPointList& output, double step);

    // Fills xs and ys with the k + 1 samples of the span from Pb to Pc (k from the requested
    // step count: k = steps, unless that spaces the samples closer than 0.1 along the chord,
    // when k = 10 x chord, truncated, at least 1) and returns k. An unknown mode, a step count
    // below 1, a non-finite point or more than kMaxSampleCount samples give 0 and empty arrays.
    int32_t SampleCubicSpan(const TaggedPoint& pa, const TaggedPoint& pb, const TaggedPoint& pc, const TaggedPoint& pd,
                            int32_t steps, std::vector<double>& xs, std::vector<double>& ys, int32_t mode);
};

}  // namespace kestrix
