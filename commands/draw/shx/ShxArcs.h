#pragma once
// The arcs of the shape byte code: octant arcs, fractional arcs and bulge arcs. Each gives the
// stroke it draws and the pen position after it. Radii and displacements come in already
// multiplied by the shape's scale.
#include <cstdint>

#include "commands/draw/shx/ShxStroke.h"

namespace kestrix {

// The font format's own angle constants: its pi is 3.1415926, and the outlines of existing
// drawings were made with these values.
inline constexpr double kShxOctantStep = 0.78539815;
inline constexpr double kShxFullTurn = 6.2831852;
inline constexpr double kShxRadiansPerDegree = 0.017453292222222222;
inline constexpr double kShxDegreesPerOffset = 0.17578125;  // 45 / 256: an octant in 256 steps

struct ShxArcMove {
    ShxStroke stroke;
    ShxPoint end;
};

// The arc that starts at `from` and runs `octantSpec`'s octant count from its start octant:
// counter-clockwise for a non-negative spec, clockwise for a negative one; a count that brings
// it back to the start octant is a full counter-clockwise circle.
ShxArcMove OctantArc(const ShxPoint& from, double radius, int8_t octantSpec);

// As OctantArc, with the start and end moved into their octants by 1/256 steps.
ShxArcMove FractionalArc(const ShxPoint& from, uint8_t startOffset, uint8_t endOffset, double radius,
                         int8_t octantSpec);

// The arc from `from` to `to` whose height over the chord is bulge / 127 of half the chord,
// counter-clockwise for a positive bulge. A bulge of 0, or a chord of no length, is the straight
// two-point polyline.
ShxArcMove BulgeArc(const ShxPoint& from, const ShxPoint& to, int8_t bulge);

}  // namespace kestrix
