#pragma once
// A face at a size: what a logical font selected into a device context answers, text metrics and
// glyph outlines in device units.
//
// Sizes follow logical fonts: a positive height is the cell height (the face's Windows ascent plus
// descent), so that the cell of a font made with height 1000 is exactly 1000 units high; a
// negative height is the em height; 0 stands for a cell height of 16. Outlines are not hinted and
// not rounded to whole units: they are the design outline scaled exactly, in 16.16 fixed point.
#include <cstdint>
#include <memory>

#include "platform/fonts/FontFace.h"
#include "platform/fonts/GlyphOutline.h"
#include "platform/fonts/TextMetrics.h"

namespace fonts {

// Styles the face lacks, made from it: bold by thickening the strokes, italic by slanting.
struct Synthesis {
    bool bold = false;
    bool italic = false;
    friend bool operator==(const Synthesis&, const Synthesis&) = default;
};

struct OutlineOptions {
    // CFF (cubic) outlines come as quadratic splines by default, within a ten-thousandth of the em
    // of the cubic curve, so that code that reads only lines and quadratic splines draws every
    // font. When set, they come as cubic records (CurveType::CubicSpline) unchanged.
    bool keepCubics = false;
    friend bool operator==(const OutlineOptions&, const OutlineOptions&) = default;
};

// The largest height (cell or em) a font is made at: beyond it outline points could leave the 16.16
// fixed-point range.
inline constexpr std::int32_t kMaxFontHeight = 16384;
inline constexpr std::int32_t kDefaultCellHeight = 16;

class ScaledFont {
public:
    // Throws std::invalid_argument for a height beyond ±kMaxFontHeight.
    ScaledFont(std::shared_ptr<const FontFace> face, std::int32_t height, Synthesis synthesis = {});

    const FontFace& Face() const { return *face_; }
    const Synthesis& Synthesized() const { return synthesis_; }
    // Device units per design unit.
    double Scale() const { return scale_; }

    TextMetrics Metrics() const;
    GlyphOutline Outline(char32_t character, const OutlineOptions& options = {}) const;

private:
    std::shared_ptr<const FontFace> face_;
    std::int32_t height_ = 0;
    Synthesis synthesis_;
    double scale_ = 0.0;
};

}  // namespace fonts
