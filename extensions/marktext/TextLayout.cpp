#include "extensions/marktext/TextLayout.h"

#include <algorithm>
#include <numeric>

namespace marrowby {

namespace {

enum AlignKind : std::int16_t { kAlignStart = 0, kAlignEnd = 1, kAlignCentre = 2, kAlignSpread = 3 };

// Left (or top-down) positions of boxes of the sizes, gap apart, the first at `start`.
std::vector<double> Consecutive(const std::vector<double>& sizes, double start, double gap) {
    std::vector<double> positions(sizes.size());
    double at = start;
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        positions[k] = at;
        at += sizes[k] + gap;
    }
    return positions;
}

// The start edges of boxes of the sizes along a run of `length`, measured from its start, by the
// alignment kind: what rows do left to right and columns top to bottom. Empty for a kind that
// places nothing.
std::optional<std::vector<double>> RunPositions(const std::vector<double>& sizes, double length, double gap,
                                                std::int16_t kind) {
    const double total = std::accumulate(sizes.begin(), sizes.end(), 0.0);
    const double n = static_cast<double>(sizes.size());
    const double sum = total + gap * (n - 1.0);
    switch (kind) {
    case kAlignStart:
        return Consecutive(sizes, 0.0, gap);
    case kAlignEnd:
        return Consecutive(sizes, length - sum, gap);
    case kAlignCentre:
        return Consecutive(sizes, (length - sum) / 2.0, gap);
    case kAlignSpread: {
        const double free = length - total;
        if (sizes.size() == 1) return std::vector<double>{free / 2.0};
        return Consecutive(sizes, 0.0, free / (n - 1.0));
    }
    default:
        return std::nullopt;
    }
}

}  // namespace

LineExtent MeasureLine(std::span<const CharPlacement* const> line) {
    LineExtent extent;
    if (line.empty()) return extent;
    double smallestX = line.front()->x, smallestY = line.front()->y;
    extent.width = line.front()->x + line.front()->width;
    extent.top = line.front()->y + line.front()->height;
    for (const CharPlacement* c : line) {
        extent.width = std::max(extent.width, c->x + c->width);
        extent.top = std::max(extent.top, c->y + c->height);
        smallestX = std::min(smallestX, c->x);
        smallestY = std::min(smallestY, c->y);
    }
    if (smallestX < 0.0) extent.width -= smallestX;
    // Down to the lowest ink, also when it lies above the glyphs' origin (TrueType cells start at
    // the descent line): RowSpace is then the gap between the ink of two rows, whatever the font.
    extent.below = -smallestY;
    return extent;
}

void PlaceRow(std::span<CharPlacement* const> line, double baseline, const RectangleLayout& layout) {
    std::vector<double> widths;
    for (CharPlacement* c : line) {
        c->y = baseline;
        c->centreY = baseline;
        widths.push_back(c->width);
    }
    const auto lefts = RunPositions(widths, layout.extendX, layout.colSpace, layout.alignType);
    if (!lefts) return;
    for (std::size_t k = 0; k < line.size(); ++k) {
        line[k]->x = (*lefts)[k] - line[k]->x;
        line[k]->centreX = line[k]->x;
    }
}

void PlaceColumn(std::span<CharPlacement* const> column, double columnX, const RectangleLayout& layout) {
    std::vector<double> heights;
    for (CharPlacement* c : column) {
        c->x = columnX - c->x;
        c->centreX = columnX;
        heights.push_back(c->height);
    }
    // Columns run downwards from the origin: a distance d from the top is a top edge at −d.
    auto tops = RunPositions(heights, layout.extendY, layout.colSpace, layout.alignType);
    // A single spread character has its bottom edge, not its top, half the free length down.
    if (tops && layout.alignType == kAlignSpread && column.size() == 1) (*tops)[0] -= heights[0];
    if (!tops) return;
    for (std::size_t k = 0; k < column.size(); ++k) {
        const double bottom = -(*tops)[k] - heights[k];
        column[k]->y = bottom - column[k]->y;
        column[k]->centreY = column[k]->y;
    }
}

void LayoutLines(std::vector<CharPlacement>& placements, std::int32_t lineCount, const RectangleLayout& layout) {
    double cursorX = 0.0, cursorY = 0.0;
    for (std::int32_t i = 0; i < lineCount; ++i) {
        std::vector<CharPlacement*> line;
        for (CharPlacement& c : placements)
            if (c.lineIndex == i) line.push_back(&c);
        const LineExtent extent = MeasureLine(line);
        if (layout.directory == 0) {
            const double baseline = cursorY - extent.top - (i == 0 ? 0.0 : layout.rowSpace);
            PlaceRow(line, baseline, layout);
            cursorY = baseline - extent.below;
        } else {
            PlaceColumn(line, cursorX, layout);
            cursorX += extent.width + layout.rowSpace;
        }
    }
}

void FillMissingGlyphs(std::vector<CharPlacement>& placements, const std::vector<bool>& hasGlyph, double fallbackHeight,
                       double fallbackWidth) {
    double heights = 0.0, widths = 0.0;
    int measured = 0;
    for (std::size_t k = 0; k < placements.size(); ++k) {
        if (!hasGlyph[k]) continue;
        heights += placements[k].height;
        widths += placements[k].width;
        ++measured;
    }
    // A text that no glyph of its font draws keeps the cell size, not the mean of nothing.
    const double height = measured > 0 ? heights / measured : fallbackHeight;
    const double width = measured > 0 ? widths / measured : fallbackWidth;
    for (std::size_t k = 0; k < placements.size(); ++k) {
        if (hasGlyph[k]) continue;
        placements[k].height = height;
        placements[k].width = width;
    }
}

ge::Point2d AlignmentShift(std::int32_t code, const Box& bound) {
    if (code < 2 || code > 9) return {0.0, 0.0};
    const double column = static_cast<double>((code - 1) % 3);  // 0 left, 1 centre, 2 right
    const double row = static_cast<double>((code - 1) / 3);     // 0 top, 1 middle, 2 bottom
    return {-bound.Width() * column / 2.0, bound.Height() * row / 2.0};
}

Box ArrayBound(Box bound, std::int32_t rows, std::int32_t columns, double rowOffset, double columnOffset) {
    rows = std::max(rows, 1);
    columns = std::max(columns, 1);
    const double w = bound.Width(), h = bound.Height();
    const double dx = w + columnOffset, dy = h + rowOffset;
    if (dx >= 0.0)
        bound.xMax = bound.xMin + w + dx * (columns - 1);
    else
        bound.xMin = bound.xMin + dx * (columns - 1);
    if (dy >= 0.0)
        bound.yMax = bound.yMin + h + dy * (rows - 1);
    else
        bound.yMin = bound.yMin + dy * (rows - 1);
    return bound;
}

}  // namespace marrowby
