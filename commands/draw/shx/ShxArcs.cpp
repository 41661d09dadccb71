#include "commands/draw/shx/ShxArcs.h"

#include <cmath>
#include <numbers>

namespace kestrix {

namespace {

struct OctantSpec {
    int start = 0;  // start octant, 0 to 7
    int count = 0;  // octant count, 0 to 15
    bool clockwise = false;
};

OctantSpec DecodeSpec(int8_t spec) {
    const auto bits = static_cast<uint8_t>(spec);
    return {(bits >> 4) & 7, bits & 0x0F, spec < 0};
}

// The counter-clockwise arc from `fromAngle` to `toAngle`; a sweep of a whole turn or more comes
// back as the sweep modulo a turn, except for an explicit full circle.
ShxArcStroke CounterClockwiseArc(const ShxPoint& center, double radius, double fromAngle, double toAngle,
                                 bool fullCircle) {
    double sweep = toAngle - fromAngle;
    if (!fullCircle) {
        sweep = std::fmod(sweep, kShxFullTurn);
        if (sweep < 0.0) sweep += kShxFullTurn;
    }
    return {center, radius, fromAngle, fromAngle + sweep};
}

// An arc whose pen starts at `from`, at angle a0 on its circle, and ends at angle a1. A
// clockwise arc is stored as the counter-clockwise arc from a1 back to a0.
ShxArcMove ArcBetweenAngles(const ShxPoint& from, double radius, double a0, double a1, bool clockwise,
                            bool fullCircle) {
    const ShxPoint center{from.x - radius * std::cos(a0), from.y - radius * std::sin(a0)};
    const ShxArcStroke arc = clockwise ? CounterClockwiseArc(center, radius, a1, a0, false)
                                       : CounterClockwiseArc(center, radius, a0, a1, fullCircle);
    return {arc, PointOnArc(arc, a1)};
}

// The counter-clockwise arc from a to b that stands `height` (> 0) over the chord.
ShxArcStroke ArcOverChord(const ShxPoint& a, const ShxPoint& b, double chord, double height) {
    const double halfChord = chord / 2.0;
    const double radius = (halfChord * halfChord + height * height) / (2.0 * height);
    const double ux = (b.x - a.x) / chord;
    const double uy = (b.y - a.y) / chord;
    // Counter-clockwise from a to b bulges to the right of the chord: the centre lies to its left.
    const double centerOffset = radius - height;
    const ShxPoint center{(a.x + b.x) / 2.0 - uy * centerOffset, (a.y + b.y) / 2.0 + ux * centerOffset};
    const double fromAngle = std::atan2(a.y - center.y, a.x - center.x);
    double sweep = std::atan2(b.y - center.y, b.x - center.x) - fromAngle;
    if (sweep < 0.0) sweep += 2.0 * std::numbers::pi;
    return {center, radius, fromAngle, fromAngle + sweep};
}

}  // namespace

ShxArcMove OctantArc(const ShxPoint& from, double radius, int8_t octantSpec) {
    const OctantSpec spec = DecodeSpec(octantSpec);
    int endOctant = spec.clockwise ? spec.start - spec.count : spec.start + spec.count;
    if (spec.clockwise && endOctant < 0) endOctant += 8;
    if (!spec.clockwise && endOctant > 7) endOctant -= 8;
    const double a0 = spec.start * kShxOctantStep;
    if (endOctant == spec.start) return ArcBetweenAngles(from, radius, a0, a0 + kShxFullTurn, false, true);
    return ArcBetweenAngles(from, radius, a0, endOctant * kShxOctantStep, spec.clockwise, false);
}

ShxArcMove FractionalArc(const ShxPoint& from, uint8_t startOffset, uint8_t endOffset, double radius,
                         int8_t octantSpec) {
    const OctantSpec spec = DecodeSpec(octantSpec);
    const int direction = spec.clockwise ? -1 : 1;
    int endOctant = spec.start + direction * (spec.count - 1);
    if (spec.clockwise && endOctant < 0) endOctant += 8;
    if (!spec.clockwise && endOctant > 8) endOctant -= 8;
    const double startDegrees = 45.0 * spec.start + direction * (startOffset * 45.0 / 256.0);
    // An end offset of 0 means the end lies on the far boundary of the end octant.
    if (endOffset == 0) endOctant += direction;
    const double endDegrees = 45.0 * endOctant + direction * (endOffset * kShxDegreesPerOffset);
    const double a0 = startDegrees * kShxRadiansPerDegree;
    if (endOctant == spec.start && startOffset == 0 && endOffset == 0)
        return ArcBetweenAngles(from, radius, a0, a0 + kShxFullTurn, false, true);
    return ArcBetweenAngles(from, radius, a0, endDegrees * kShxRadiansPerDegree, spec.clockwise, false);
}

ShxArcMove BulgeArc(const ShxPoint& from, const ShxPoint& to, int8_t bulge) {
    const double chord = std::hypot(to.x - from.x, to.y - from.y);
    if (bulge == 0 || chord == 0.0) return {ShxPolylineStroke{{from, to}}, to};
    const double height = chord * bulge / 127.0 * 0.5;
    const ShxArcStroke arc =
        height > 0.0 ? ArcOverChord(from, to, chord, height) : ArcOverChord(to, from, chord, -height);
    return {arc, to};
}

}  // namespace kestrix
