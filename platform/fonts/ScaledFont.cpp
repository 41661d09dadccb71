/*
 * Turns a face and a height into one factor from design units to device units and answers metrics
 * and outlines with it. The constructor settles height and factor once, and the const methods work
 * from these and the face's tables. An outline is loaded, slanted and converted in design units
 * and scaled at the end, so its box and its points come from the same shape.
 */
#include "platform/fonts/ScaledFont.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace fonts {
namespace {

// Slant of a made-up italic: x grows by a fifth of y (about 11 degrees), the usual oblique.
constexpr double kObliqueSlope = 0.2;
// How close quadratic splines follow the cubic curves they replace, as a part of the em.
constexpr double kCubicToleranceInEm = 1e-4;
constexpr std::int32_t kBoldWeight = 700;

std::int32_t Rounded(double value) { return static_cast<std::int32_t>(std::lround(value)); }

GlyphMetrics MetricsOf(const detail::DesignGlyph& glyph, double scale) {
    GlyphMetrics metrics;
    metrics.cellIncX = Rounded(glyph.advance * scale);
    const detail::Bounds bounds = detail::ExactBounds(glyph.contours);
    if (bounds.empty) return metrics;
    // The box grows outward to whole units: ink from 1.2 to 5.1 gives left 1, right 6 and a width
    // of 5, where rounding to nearest would cut the ink off at 5.
    const auto left = static_cast<std::int32_t>(std::floor(bounds.xMin * scale));
    const auto right = static_cast<std::int32_t>(std::ceil(bounds.xMax * scale));
    const auto bottom = static_cast<std::int32_t>(std::floor(bounds.yMin * scale));
    const auto top = static_cast<std::int32_t>(std::ceil(bounds.yMax * scale));
    metrics.blackBoxX = static_cast<std::uint32_t>(right - left);
    metrics.blackBoxY = static_cast<std::uint32_t>(top - bottom);
    metrics.originX = left;
    metrics.originY = top;
    return metrics;
}

}  // namespace

ScaledFont::ScaledFont(std::shared_ptr<const FontFace> face, std::int32_t height, Synthesis synthesis)
    : face_(std::move(face)), synthesis_(synthesis) {
    if (!face_) throw std::invalid_argument("a font needs a face");
    // The lower limit also keeps the negation of height_ below from overflowing.
    if (height < -kMaxFontHeight || height > kMaxFontHeight)
        throw std::invalid_argument("font height " + std::to_string(height) + " is out of range");
    height_ = height == 0 ? kDefaultCellHeight : height;
    const FaceTables& tables = face_->Tables();
    // With a cell of 1900 + 500 and an em of 2000, height 1200 gives a factor of 0.5 and height
    // -1200 one of 0.6.
    scale_ = height_ > 0 ? static_cast<double>(height_) / (tables.cellAscent + tables.cellDescent)
                         : static_cast<double>(-height_) / tables.unitsPerEm;
}

TextMetrics ScaledFont::Metrics() const {
    const FaceTables& t = face_->Tables();
    TextMetrics metrics;
    // Cell parts of 1536 and 512 at height 10 scale to 7.5 and 2.5, which would round to 8 + 3 =
    // 11; taking the ascent as the remainder gives 7 + 3.
    metrics.descent = Rounded(t.cellDescent * scale_);
    // A cell height asked for is the cell height given, whatever the rounding of its two parts.
    metrics.ascent = height_ > 0 ? height_ - metrics.descent : Rounded(t.cellAscent * scale_);
    metrics.height = metrics.ascent + metrics.descent;
    metrics.internalLeading = metrics.height - Rounded(t.unitsPerEm * scale_);
    const int cellSize = t.cellAscent + t.cellDescent;
    const int lineSize = t.lineAscender - t.lineDescender;
    // A gap of 200 with a cell of 2100 and a line of 2000 leaves 100 design units, because the
    // taller cell already covers the other 100. A negative remainder becomes 0.
    metrics.externalLeading = std::max(0, Rounded((t.lineGap - (cellSize - lineSize)) * scale_));
    metrics.aveCharWidth = Rounded(t.averageWidth * scale_);
    metrics.maxCharWidth = Rounded(t.maxAdvance * scale_);
    metrics.weight = synthesis_.bold ? std::max(t.weight, kBoldWeight) : t.weight;
    metrics.italic = t.italic || synthesis_.italic;
    return metrics;
}

GlyphOutline ScaledFont::Outline(char32_t character, const OutlineOptions& options) const {
    GlyphOutline outline;
    outline.character = character;
    const auto glyphIndex = face_->GlyphIndex(character);
    if (!glyphIndex) {
        outline.status = GlyphStatus::MissingGlyph;
        return outline;
    }
    auto glyph = face_->LoadGlyph(*glyphIndex, synthesis_.bold);
    if (!glyph) {
        outline.status = GlyphStatus::Failed;
        return outline;
    }
    // Slant and conversion come before the metrics because both can move the ink; the box then
    // fits the curves handed out.
    if (synthesis_.italic) detail::Shear(glyph->contours, kObliqueSlope);
    if (!options.keepCubics)
        detail::ConvertCubicsToQuadratics(glyph->contours, kCubicToleranceInEm * face_->Tables().unitsPerEm);
    outline.status = GlyphStatus::Found;
    outline.metrics = MetricsOf(*glyph, scale_);
    outline.contours = detail::ToNative(glyph->contours, scale_);
    return outline;
}

}  // namespace fonts
