#pragma once
// Bezier chains turned into polylines: the sample polyline of a chain for a flattening tolerance,
// from which the chain's length, bound, sample points and densified points are taken. Cubic
// segments are halved until every piece is flat; the control polygons of the flat pieces, with
// near-duplicate points removed, are the polyline.
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "platform/com/Types.h"
#include "platform/ge/Point2d.h"

namespace ux::bezier {

// A point of the list that the flattening works on: mark 1 for a point of a curved run (an inner
// control point or the end of a curved segment), 0 for any other (the chain's start, the end of
// a straight segment).
struct MarkedPoint {
    ge::Point2d xy;
    SHORT mark = 0;
};

// The sample polyline of a chain with at least one segment: its marked control list flattened
// with max(step, 0.0001) (a step that is not a number counts as 0.0001), then points closer than
// 1e-8 removed. Nothing for a chain with a point that is not finite.
std::optional<std::vector<ge::Point2d>> SampleBezier(std::span<const ge::Point2d> chain, double step);

// SampleBezier in lists the caller keeps between calls (what they held is dropped), for callers
// that take only a box or an area from the samples and take them often: `samples` gets the
// polyline, `list` is working space. False where SampleBezier gives nothing.
bool SampleBezierInto(std::span<const ge::Point2d> chain, double step, std::vector<MarkedPoint>& list,
                      std::vector<ge::Point2d>& samples);

// P0 with mark 0, then per complete segment: a straight one its end with mark 0, a curved one
// its three other control points with mark 1.
std::vector<MarkedPoint> MarkedControlList(std::span<const ge::Point2d> chain);

// Replaces the list by its flattened polyline, all marks 0: runs of mark 0 are kept, runs of
// mark 1 (with the on-curve point before them) flattened, and of two consecutive points less
// than 0.0001 apart in x and y the later one dropped.
void FlattenMarkedPolygon(std::vector<MarkedPoint>& list, double tol);

// Consecutive cubic segments S, C1, C2, E1, C3, C4, E2, … flattened one after the other, with
// exactly equal neighbours reduced to one.
std::vector<ge::Point2d> FlattenCubicRun(std::span<const ge::Point2d> run, double tol);

// The control polygons of the flat pieces that halving the cubic gives, in order. Halving stops
// at kMaxHalvingDepth, where a piece is 4^16 times flatter than the segment it came from.
constexpr int kMaxHalvingDepth = 16;
std::vector<ge::Point2d> SubdivideCubicUntilFlat(ge::Point2d p0, ge::Point2d p1, ge::Point2d p2, ge::Point2d p3,
                                                 double tol);

// Both inner control points within tol of the line through P0 and P3; of P0 itself when P3
// coincides with P0 (a loop is no straight line).
bool IsCubicFlat(ge::Point2d p0, ge::Point2d p1, ge::Point2d p2, ge::Point2d p3, double tol);

// De Casteljau at t = 1/2: P0, M01, M012, M, M123, M23, P3.
std::array<ge::Point2d, 7> SplitCubicAtHalf(ge::Point2d p0, ge::Point2d p1, ge::Point2d p2, ge::Point2d p3);

// From the end to the start: of two consecutive points less than tol apart in x and in y, the
// later is removed, unless it is the list's last point, which always survives unchanged.
void RemoveNearDuplicatePoints(std::vector<ge::Point2d>& points, double tol);

}  // namespace ux::bezier
