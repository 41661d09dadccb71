#pragma once
// TrueType glyph outlines for text layout: the glyph of a character code in a face, read at a cell
// height of 1000 device units, as chains of cubic Bezier segments one cell unit high.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/fonts/GlyphOutline.h"

namespace fonts {
class FontCache;
}

namespace ux::text {

struct ChainPoint {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const ChainPoint&, const ChainPoint&) = default;
};

// A chain of cubic Bezier segments: its start point, then three points per segment (first
// control, second control, end).
using BezierChain = std::vector<ChainPoint>;

// The cell height the glyphs are read at; outline points are divided by it.
inline constexpr std::int32_t kGlyphCellHeight = 1000;

struct TrueTypeGlyph {
    // In cell units: the cell is 1 unit high with its descent line at y = 0, the glyph origin at
    // x = 0.
    std::vector<BezierChain> contours;
    // The black box's left and right edges in device units of the 1000-unit cell.
    std::int32_t inkLeft = 0;
    std::int32_t inkRight = 0;
};

// Native glyph contours (16.16 device units, y up, origin on the baseline) as Bezier chains in
// cell units, the way the Windows build turned them into Bezier points:
//  - every point is first rounded to whole device units (halves up);
//  - a straight line to Q from P becomes the segment (Q, P, Q);
//  - a quadratic B-spline over B1 ... Bn becomes n - 1 cubics, each from S over Bk to E, where E is
//    Bn for the last piece and otherwise the midpoint of Bk and Bk+1 (on the 16.16 values,
//    truncated); the cubic's controls are S + 2(Bk - S)/3 and Bk + (E - Bk)/3 in whole units,
//    truncated;
//  - cubic records add nothing;
//  - an open contour is closed by a straight segment back to its start;
//  - (x, y) lands at (x / 1000, (y + descent) / 1000); a contour with fewer than 2 points is dropped.
std::vector<BezierChain> ChainsFromNativeContours(const std::vector<fonts::NativeContour>& contours,
                                                  std::int32_t descent);

// What reading one glyph gave: the glyph when the font has it, and otherwise whether the font
// merely lacks the character or could not be read at all.
struct TrueTypeGlyphRead {
    fonts::GlyphStatus status = fonts::GlyphStatus::Failed;
    TrueTypeGlyph glyph;  // when Found
    // The face that was asked for and the file it was read from (empty when no face could be
    // found), so that a failure can name them.
    std::string faceName;
    std::filesystem::path file;
};

// The glyph of an ANSI character code (see fonts/AnsiCode.h) in the named face, read through the
// cache with the logical font the Windows build made (normal weight, upright, Swiss family); a
// face that is not installed is stood in for. The face name is only ever a family name, never a
// file. A code that names no character, and a character the font lacks, are MissingGlyph; a font
// file that cannot be read, or a glyph whose data is damaged, is Failed. A glyph without ink is
// Found with no contours.
TrueTypeGlyphRead ReadTrueTypeGlyph(fonts::FontCache& cache, const std::string& faceNameUtf8, std::int32_t code);

// The same through the shared cache: none when the font cannot be read or has no glyph for the
// code.
std::optional<TrueTypeGlyph> LoadTrueTypeGlyph(const std::string& faceNameUtf8, std::int32_t code);

}  // namespace ux::text
