#pragma once
// The map-to-device mapping a symbol is bound with, and how device points are cut to the range
// the drawing layer takes.
//
// Device points are kept as doubles holding whole pixels until they are drawn: at high zoom far
// geometry maps millions of pixels away, and converting such values to integers would overflow
// or, clamped point by point, bend lines into stray strokes across the window. The clipping here
// cuts lines, polygons and curves at a square far outside any window instead, so that what is
// visible keeps its exact direction.
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/gdi/Types.h"
#include "platform/ge/Point2d.h"

namespace ux {

struct DeviceMapping {
    double xWorldPerDev = 1.0;  // map units per device unit, signed
    double yWorldPerDev = 1.0;
    double xDevLB = 0.0;  // the device point that shows (xWorldLB, yWorldLB)
    double yDevLB = 0.0;
    double xWorldLB = 0.0;
    double yWorldLB = 0.0;

    // trunc(trunc((x - xWorldLB) / xWorldPerDev + xDevLB) + xOffset / xWorldPerDev), and the same
    // for y: whole pixels, truncated toward zero. Not finite for a zero scale or a non-finite point.
    ge::Point2d ToDevice(ge::Point2d map, ge::Point2d offset) const {
        const ge::Point2d whole{std::trunc((map.x - xWorldLB) / xWorldPerDev + xDevLB),
                                std::trunc((map.y - yWorldLB) / yWorldPerDev + yDevLB)};
        // Most figures are drawn where they lie: a whole value plus a zero offset is the value (up
        // to the sign of a zero, which no pixel shows), without the division.
        if (offset.x == 0 && offset.y == 0) return whole;
        return {std::trunc(whole.x + offset.x / xWorldPerDev), std::trunc(whole.y + offset.y / yWorldPerDev)};
    }

    // The points mapped with ToDevice at a zero offset, as whole pixels into `out` (as many as
    // there are points); false as soon as one maps outside the safe range, `out` then only partly
    // written.
    bool ToSafePixels(std::span<const ge::Point2d> points, gdi::POINT* out) const;
};

// Device coordinates within ±kSafeDeviceLimit reach the drawing layer unchanged; the margin to its
// own limit leaves room for wide pens and markers around them.
inline constexpr double kSafeDeviceLimit = double(1 << 26);

bool IsSafeDevicePoint(ge::Point2d point);
// The nearest whole pixel of a safe point.
gdi::POINT ToDevicePoint(ge::Point2d point);

// Point lists for one multi-figure drawing call: figure i has counts[i] points.
struct DevicePaths {
    std::vector<gdi::POINT> points;
    std::vector<std::int32_t> counts;

    void Clear() {
        points.clear();
        counts.clear();
    }
    bool Empty() const { return counts.empty(); }
    std::span<const gdi::POINT> Figure(std::size_t index) const;
};

// The parts of a polyline inside the safe square, one run per stretch that stays inside. Segments
// touching a non-finite point are left out.
void ClipPolyline(std::span<const ge::Point2d> points, DevicePaths& runs);

// A closed ring cut to the safe square, so that it fills the same pixels on screen; non-finite
// points are left out. Appends one figure unless fewer than two points remain.
void ClipRing(std::span<const ge::Point2d> ring, DevicePaths& rings);

// A Bezier chain (3n + 1 control points) cut to the safe square: pieces inside it stay cubic
// (appended to `chains`, 3k + 1 points each), pieces wholly beyond one side are left out, and
// pieces that cross the limit are halved until they do one or the other. A piece still crossing
// after many halvings is drawn as its chord, cut like a line (appended to `chords`).
void ClipBezierChain(std::span<const ge::Point2d> control, DevicePaths& chains, DevicePaths& chords);

}  // namespace ux
