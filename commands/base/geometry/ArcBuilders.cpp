/*
 * Builds counter-clockwise arc objects from angles or from a bulge, and appends the points of arcs
 * that lead into point A along the direction to B. The bulge builder works out centre, radius and
 * end angles, then goes through the angle builder, so both wrap angles alike. The two appending
 * functions differ only in the last angle they give to a shared loop.
 */
#include "commands/base/geometry/ArcBuilders.h"

#include <cmath>

#include "commands/base/geometry/PointMath.h"
#include "platform/base/Angles.h"

namespace kestrix {

namespace {

using platform::kRadiansPerDegree;

// The lead arc runs from arc angle 90 up to `lastAngle` degrees in steps of 2; beyond 450 it
// would wrap past a whole turn.
constexpr double kLongestLeadArcEnd = 450.0;

bool AppendLeadArc(double ax, double ay, double bx, double by, double radius, int16_t side, double lastAngle,
                   PointArray& points) {
    // The comparisons are negated so that a NaN radius or last angle fails them too.
    if (!(radius > 0.0) || !std::isfinite(radius) || !std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) ||
        !std::isfinite(by) || !(lastAngle <= kLongestLeadArcEnd))
        return false;
    const double phi = AngleDegrees(ax, ay, bx, by);
    // Left turns sweep counter-clockwise about a centre on the left of A-B, right turns mirror it.
    const double turn = side == 1 ? 1.0 : -1.0;
    // The centre lies at right angles to A-B. With A (0,0), B (1,0), radius 10 and side 1 it is
    // (0,10); the points start at (-10,10) for i = 90 and reach A at i = 180.
    const double towardsCentre = (phi + turn * 90.0) * kRadiansPerDegree;
    const double cx = ax + radius * std::cos(towardsCentre);
    const double cy = ay + radius * std::sin(towardsCentre);
    // A last angle below 90 adds no point, and the call still returns true.
    for (int i = 90; i <= lastAngle; i += 2) {
        const double a = (phi + turn * (90.0 + i)) * kRadiansPerDegree;
        points.emplace_back(cx + radius * std::cos(a), cy + radius * std::sin(a));
    }
    return true;
}

}  // namespace

std::unique_ptr<ge::CircArc2d> MakeArcFromAngles(double cx, double cy, double radius, double startAngleDeg,
                                                 double endAngleDeg) {
    if (!(radius > 0.0) || !std::isfinite(radius) || !std::isfinite(cx) || !std::isfinite(cy) ||
        !std::isfinite(startAngleDeg) || !std::isfinite(endAngleDeg))
        return nullptr;
    double sweep = endAngleDeg - startAngleDeg;
    // 350 to 10 gives -340, raised to 20. Equal angles give 0, then 360, which fmod takes back to
    // 0, so the next test restores the full circle.
    if (!(sweep > 0.0)) sweep += 360.0;
    sweep = std::fmod(sweep, 360.0);
    if (sweep == 0.0) sweep = 360.0;
    const double start = startAngleDeg * kRadiansPerDegree;
    auto arc = std::make_unique<ge::CircArc2d>();
    if (!arc->set(ge::Point2d(cx, cy), radius, start, start + sweep * kRadiansPerDegree)) return nullptr;
    return arc;
}

std::unique_ptr<ge::CircArc2d> MakeArcFromBulge(const ge::Point2d& start, const ge::Point2d& end, double bulge) {
    ge::CircArc2d bulgeArc;
    if (!bulgeArc.set(start, end, bulge, false)) return nullptr;
    const ge::Point2d c = bulgeArc.center();
    const double toStart = AngleDegrees(c.x, c.y, start.x, start.y);
    const double toEnd = AngleDegrees(c.x, c.y, end.x, end.y);
    // A clockwise arc covers the same points as the counter-clockwise one from its end to its
    // start, hence the swapped angles.
    return bulge > 0.0 ? MakeArcFromAngles(c.x, c.y, bulgeArc.radius(), toStart, toEnd)
                       : MakeArcFromAngles(c.x, c.y, bulgeArc.radius(), toEnd, toStart);
}

bool AppendQuarterArcPoints(double ax, double ay, double bx, double by, double radius, int16_t side,
                            PointArray& points) {
    return AppendLeadArc(ax, ay, bx, by, radius, side, 180.0, points);
}

bool AppendTangentArcPoints(double ax, double ay, double bx, double by, double radius, int16_t side, PointArray& points,
                            double shortAngleDeg) {
    if (!std::isfinite(shortAngleDeg)) return false;
    return AppendLeadArc(ax, ay, bx, by, radius, side, 180.0 - shortAngleDeg, points);
}

}  // namespace kestrix
