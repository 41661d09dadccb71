#pragma once
// The placement rules of mark text on measured glyph boxes, apart from any curve: rows and columns
// in the rectangle, the alignment shift of the text-to-outline service and the array bound. The
// entity (UxDbMarkText) measures its glyphs, calls these and moves the curves as they say.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "extensions/marktext/CharPlacement.h"
#include "extensions/marktext/GlyphGeometry.h"

namespace marrowby {

// The settings of the rectangle layout.
struct RectangleLayout {
    double extendX = 50.0;
    double extendY = 50.0;
    double colSpace = 1.0;
    double rowSpace = 1.0;
    std::int16_t directory = 0;  // 0 rows, else columns
    std::int16_t alignType = 0;  // 0 left (top), 1 right (bottom), 2 centre, 3 spread
};

// What MeasureLine gives for the characters of one line: the span from the leftmost ink (or the
// origin) to the rightmost, the highest ink above the line's origin and the lowest ink below it
// (negative when the ink starts above the origin).
struct LineExtent {
    double width = 0.0;
    double top = 0.0;
    double below = 0.0;
};

// Over measured placements (x, y the ink's left and bottom edges, width and height its size).
LineExtent MeasureLine(std::span<const CharPlacement* const> line);
// One row on `baseline`: the x translations by the alignment type.
void PlaceRow(std::span<CharPlacement* const> line, double baseline, const RectangleLayout& layout);
// One column at `columnX`: the y translations by the alignment type.
void PlaceColumn(std::span<CharPlacement* const> column, double columnX, const RectangleLayout& layout);
// Every line of the placements (grouped by lineIndex, lines 0 to lineCount − 1) as rows or columns
// hanging from the origin.
void LayoutLines(std::vector<CharPlacement>& placements, std::int32_t lineCount, const RectangleLayout& layout);

// Mean height and width of the measured characters replace those of the characters without a
// glyph; with no glyph at all, they take `fallbackHeight` and `fallbackWidth`.
void FillMissingGlyphs(std::vector<CharPlacement>& placements, const std::vector<bool>& hasGlyph, double fallbackHeight,
                       double fallbackWidth);

// The shift that puts the box's attachment point of the code (1 top left … 9 bottom right) where
// its top left corner was; codes outside 2 to 9 shift nothing.
ge::Point2d AlignmentShift(std::int32_t code, const Box& bound);

// The bound of an array of `rows` × `columns` copies of `bound` at pitches of its size plus the
// offsets; rows and columns below 1 count as 1.
Box ArrayBound(Box bound, std::int32_t rows, std::int32_t columns, double rowOffset, double columnOffset);

}  // namespace marrowby
