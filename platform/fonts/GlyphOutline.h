#pragma once
// A glyph outline in the native form of a TrueType rasteriser, the form that glyph-outline code
// written for Windows ("native" outline format) parses: closed contours, each a start point and
// then records of straight lines, quadratic B-splines or cubic Beziers.
//
// Units and axes: device units of the font's size (see ScaledFont), as 16.16 fixed-point values,
// with the origin at the glyph origin on the baseline, x to the right and y UP. A glyph point
// (x, y) of a font with cell height 1000 is therefore (x / 65536, y / 65536) cell units above the
// baseline; code that wants the cell's descent line at y = 0 adds the text metrics' descent.
#include <cstdint>
#include <vector>

namespace fonts {

// 16.16 fixed point: value × 65536, in a 32-bit integer.
using Fixed = std::int32_t;

// Nearest fixed value, halves away from zero; values beyond the 16.16 range saturate.
Fixed FixedFromDouble(double value);
double DoubleFromFixed(Fixed value);

struct FixedPoint {
    Fixed x = 0;
    Fixed y = 0;
    friend bool operator==(const FixedPoint&, const FixedPoint&) = default;
};

// Record types, numbered as the native outline format numbers them.
enum class CurveType : std::uint16_t {
    // Each point ends a straight segment that starts at the previous point.
    Line = 1,
    // The points are the control points of a quadratic B-spline that starts at the previous point:
    // between two consecutive control points lies an implied on-curve point at their midpoint, and
    // the last point is on the curve.
    QuadraticSpline = 2,
    // The points come in threes: first control, second control, end of a cubic Bezier segment.
    // Given only when the caller asks to keep the cubic outlines of CFF fonts.
    CubicSpline = 3,
};

template <typename Point>
struct CurveRecord {
    CurveType type = CurveType::Line;
    std::vector<Point> points;
    friend bool operator==(const CurveRecord&, const CurveRecord&) = default;
};

// Every contour is closed. A contour whose last record ends away from its start point closes with
// a straight line back to the start, which is not written as a record (as the native format does).
template <typename Point>
struct Contour {
    Point start;
    std::vector<CurveRecord<Point>> curves;
    friend bool operator==(const Contour&, const Contour&) = default;
};

using NativeCurve = CurveRecord<FixedPoint>;
using NativeContour = Contour<FixedPoint>;

// The metrics of one glyph in whole device units, as Windows gives them with an outline.
struct GlyphMetrics {
    // Size of the smallest box of whole units that holds the ink; 0 × 0 for a glyph without ink.
    std::uint32_t blackBoxX = 0;
    std::uint32_t blackBoxY = 0;
    // Upper left corner of that box relative to the glyph origin (y up).
    std::int32_t originX = 0;
    std::int32_t originY = 0;
    // Advance to the next glyph's origin.
    std::int32_t cellIncX = 0;
    std::int32_t cellIncY = 0;
    friend bool operator==(const GlyphMetrics&, const GlyphMetrics&) = default;
};

enum class GlyphStatus {
    Found,
    // The font has no glyph for the character (or the character code names no character). There
    // is no outline: the font's "missing glyph" box is never drawn in its place, so a laser never
    // marks boxes for characters the font cannot show.
    MissingGlyph,
    // The font could not be found or read, or the glyph's data is damaged.
    Failed,
};

struct GlyphOutline {
    GlyphStatus status = GlyphStatus::Failed;
    char32_t character = 0;
    GlyphMetrics metrics;
    // Empty for a glyph without ink (a space) and whenever the status is not Found.
    std::vector<NativeContour> contours;
    friend bool operator==(const GlyphOutline&, const GlyphOutline&) = default;
};

}  // namespace fonts
