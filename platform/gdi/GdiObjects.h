#pragma once
// Pens, brushes and fonts: small values that a device context copies when they are selected, so
// that deleting or changing one never leaves a context drawing with a dangling object. A pen or
// brush made from arguments the drawing layer does not know is "no object" (false in a boolean
// test), as a failed creation was on Windows: selecting it fails and changes nothing.
#include <cstdint>
#include <string>

#include "platform/gdi/Types.h"

namespace gdi {

class Pen {
public:
    Pen() = default;  // no pen

    explicit operator bool() const { return valid_; }
    int Style() const { return style_; }
    // 0 and 1 both draw one pixel wide lines.
    int Width() const { return width_; }
    COLORREF Color() const { return color_; }
    // Lines of one pixel, drawn pixel by pixel with the pen's dash pattern.
    bool IsCosmetic() const { return width_ <= 1; }

    friend bool operator==(const Pen&, const Pen&) = default;

private:
    friend Pen CreatePen(int style, int width, COLORREF color);
    bool valid_ = false;
    int style_ = PS_SOLID;
    int width_ = 0;
    COLORREF color_ = 0;
};

// Styles PS_SOLID to PS_NULL; other styles and negative widths give no pen. A width above one
// draws round-capped, round-joined lines of that width, dashed in proportion to the width.
// Inline, as what a symbol binds for each figure it draws.
inline Pen CreatePen(int style, int width, COLORREF color) {
    Pen pen;
    if (style < PS_SOLID || style > PS_NULL || width < 0) return pen;
    pen.valid_ = true;
    pen.style_ = style;
    pen.width_ = width;
    pen.color_ = color & 0x00FFFFFF;
    return pen;
}

struct LOGBRUSH {
    int lbStyle = BS_SOLID;
    COLORREF lbColor = 0;
    std::uintptr_t lbHatch = 0;
};

class Brush {
public:
    Brush() = default;  // no brush

    explicit operator bool() const { return valid_; }
    int Style() const { return style_; }
    COLORREF Color() const { return color_; }
    bool IsHollow() const { return style_ == BS_NULL; }

    friend bool operator==(const Brush&, const Brush&) = default;

private:
    friend Brush CreateBrushIndirect(const LOGBRUSH& description);
    bool valid_ = false;
    int style_ = BS_SOLID;
    COLORREF color_ = 0;
};

Brush CreateSolidBrush(COLORREF color);
// Solid and hollow brushes; the drawing in this system uses no other kind, so hatched and
// pattern brushes give no brush.
inline Brush CreateBrushIndirect(const LOGBRUSH& description) {
    Brush brush;
    if (description.lbStyle != BS_SOLID && description.lbStyle != BS_NULL) return brush;
    brush.valid_ = true;
    brush.style_ = description.lbStyle;
    brush.color_ = description.lbColor & 0x00FFFFFF;
    return brush;
}

// The stock pens (WHITE_PEN, BLACK_PEN, NULL_PEN) and brushes (WHITE_BRUSH ... NULL_BRUSH); any
// other number gives no object.
Pen GetStockPen(int index);
Brush GetStockBrush(int index);

// A font as the text functions draw it; the fields read like the Windows font description.
struct Font {
    std::string faceName;             // UTF-8; empty: the application's default family
    std::int32_t height = 0;          // < 0: character height in pixels; > 0: cell height
                                      // (ascent + descent); 0: a cell height of 16 pixels
    std::int32_t weight = FW_NORMAL;  // 100 .. 900; FW_DONTCARE draws normal
    std::int32_t escapement = 0;      // tenths of a degree, counter-clockwise
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    friend bool operator==(const Font&, const Font&) = default;
};

}  // namespace gdi
