#pragma once
// Shared pieces of the font tests: the fontTools oracle, the test font, and outlines flattened to
// comparable point lists.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/fonts/GlyphOutline.h"

namespace fonts_test {

// A point of a contour, on or off the curve, in whatever unit the caller chose.
struct TaggedPoint {
    double x = 0.0;
    double y = 0.0;
    bool onCurve = true;
};
using TaggedContour = std::vector<TaggedPoint>;

struct OracleBounds {
    double xMin, yMin, xMax, yMax;
};

struct OracleGlyph {
    bool missing = false;
    double advance = 0.0;
    std::optional<OracleBounds> bounds;
    std::vector<TaggedContour> contours;  // design units
};

// A font as fontTools reads it, in design units.
struct OracleFont {
    double unitsPerEm = 0, winAscent = 0, winDescent = 0, averageWidth = 0;
    double lineAscent = 0, lineDescent = 0, lineGap = 0, maxAdvance = 0;
    std::map<char32_t, OracleGlyph> glyphs;
};

bool HasFontTools();
// Reads the given characters of the font with fontTools; fails the test on a broken answer.
OracleFont ReadWithFontTools(const std::filesystem::path& font, const std::u32string& characters);
// Writes the oracle's CFF test font (a cubic 'O' and a straight 'L') and reads its 'O'.
OracleFont WriteCubicTestFont(const std::filesystem::path& path, const std::string& family);

// DejaVu Sans, the face the tests are written against (the fonts-dejavu-core package).
std::filesystem::path DejaVuSansFile();

// The contour's points as they stand in the records, in device units; the start point is not
// repeated at the end.
TaggedContour Flatten(const fonts::NativeContour& contour);
std::vector<TaggedContour> Flatten(const std::vector<fonts::NativeContour>& contours);

// The contour with every coordinate multiplied by scale.
TaggedContour Scaled(const TaggedContour& contour, double scale);

// The points where a quadratic contour's segments end: its on-curve points and, between two
// control points in a row, the midpoint TrueType implies there.
TaggedContour SegmentEnds(const TaggedContour& contour);

// Whether b is a as a closed loop, starting anywhere, every point within tolerance; explains the
// first difference otherwise.
std::optional<std::string> LoopDifference(const TaggedContour& a, const TaggedContour& b, double tolerance);

}  // namespace fonts_test
