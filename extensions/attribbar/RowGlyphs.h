#pragma once
// The small pictures of the attribute rows, painted in code: check boxes (218, 219, 220, 225),
// drop-down arrows (221, 223, 224) and the ellipsis of multi-line rows (229).
#include <QColor>
#include <QPixmap>

#include <cstdint>

namespace attribbar {

inline constexpr int kClearBox = 218;
inline constexpr int kClearBoxSelected = 219;
inline constexpr int kCheckedBoxSelected = 220;
inline constexpr int kArrow = 221;
inline constexpr int kArrowSelected = 223;
inline constexpr int kArrowOpen = 224;
inline constexpr int kCheckedBox = 225;
inline constexpr int kEllipsis = 229;

inline constexpr int kCheckBoxSide = 15;
inline constexpr int kArrowSide = 17;
inline constexpr int kEllipsisSide = 16;
// Every row is as high as the arrow is wide, plus 4.
inline constexpr int kRowHeight = kArrowSide + 4;

// The glyph of the number; a null pixmap for another number.
QPixmap RowGlyph(int number);

// A colour of the rows' 0x00BBGGRR form.
inline QColor FromColorRef(uint32_t colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

}  // namespace attribbar
