#pragma once
// Glyph outlines in the font's design units (doubles), where the shape work happens before the
// outline is scaled to the requested size and turned into fixed point.
#include <array>
#include <vector>

#include "platform/fonts/GlyphOutline.h"

namespace fonts::detail {

struct DesignPoint {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const DesignPoint&, const DesignPoint&) = default;
};

using DesignCurve = CurveRecord<DesignPoint>;
using DesignContour = Contour<DesignPoint>;

struct DesignGlyph {
    std::vector<DesignContour> contours;
    double advance = 0.0;
};

// One explicit piece of a contour: degree 1 (line), 2 (quadratic) or 3 (cubic) with degree + 1
// points, the first being where the piece starts.
struct Segment {
    int degree = 1;
    std::array<DesignPoint, 4> points{};
};

// Every piece of the contour in order, with the implied on-curve points of quadratic splines and
// the implicit closing line made explicit.
std::vector<Segment> ExplicitSegments(const DesignContour& contour);

struct Bounds {
    double xMin = 0.0;
    double yMin = 0.0;
    double xMax = 0.0;
    double yMax = 0.0;
    bool empty = true;
};

// The exact bounds of the ink, curve extremes included (not the box of the control points).
Bounds ExactBounds(const std::vector<DesignContour>& contours);

// Slants the outline to the right by `slope` (x += slope × y), as an oblique face is made from an
// upright one.
void Shear(std::vector<DesignContour>& contours, double slope);

// Replaces every cubic record by quadratic splines that stay within `tolerance` of it.
void ConvertCubicsToQuadratics(std::vector<DesignContour>& contours, double tolerance);

// Scales design units to device units and rounds to 16.16 fixed point.
std::vector<NativeContour> ToNative(const std::vector<DesignContour>& contours, double scale);

}  // namespace fonts::detail
