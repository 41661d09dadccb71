#pragma once
// The strokes a shape draws, in font units, before they become curves of the geometry library:
// polylines for straight runs and circular arcs for arc commands. Keeping them as plain values
// lets the interpreter, the normalisation and the placement of extended big-font subshapes work
// without the curve classes.
#include <variant>
#include <vector>

namespace kestrix {

struct ShxPoint {
    double x = 0.0;
    double y = 0.0;

    friend bool operator==(const ShxPoint&, const ShxPoint&) = default;
};

// Points in drawing order.
struct ShxPolylineStroke {
    std::vector<ShxPoint> points;
};

// A counter-clockwise arc from startAngle to endAngle (radians from the x axis); the reader
// keeps startAngle <= endAngle <= startAngle + one full turn.
struct ShxArcStroke {
    ShxPoint center;
    double radius = 0.0;
    double startAngle = 0.0;
    double endAngle = 0.0;
};

using ShxStroke = std::variant<ShxPolylineStroke, ShxArcStroke>;

// The axis-aligned extent of strokes: maxima of x and y only, as the normalisation needs them.
struct ShxExtentMaxima {
    double maxX = 0.0;
    double maxY = 0.0;
};

// The largest x and y reached by any stroke (an arc by its true extent, not its end points),
// starting from 0.
ShxExtentMaxima LargestExtent(const std::vector<ShxStroke>& strokes);

// Every coordinate, radius and angle is a finite number.
bool IsFinite(const ShxStroke& stroke);

// Scales about the origin by a positive or zero factor.
void ScaleStroke(ShxStroke& stroke, double factor);

// The placement of an extended big-font subshape: x' = xScale·x + xOffset, y' = yScale·y +
// yOffset, with non-negative scales.
struct ShxCellPlacement {
    double xScale = 1.0;
    double yScale = 1.0;
    double xOffset = 0.0;
    double yOffset = 0.0;
};

// The stroke placed in the character cell. An arc under unequal x and y scales is no longer a
// circle; it comes back as a polyline through points of the placed ellipse, so that the outline
// keeps to polylines and circular arcs.
ShxStroke PlaceStroke(const ShxStroke& stroke, const ShxCellPlacement& placement);

// The point of an arc at an angle.
ShxPoint PointOnArc(const ShxArcStroke& arc, double angle);

}  // namespace kestrix
