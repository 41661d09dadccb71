/*
 * Converts colours between packed integers and QColor by shifting bytes, and draws an edge as four
 * filled strips.
 */
#include "shell/widgets/WidgetPainting.h"

#include <QPainter>

namespace shell {

// Red is the lowest byte: 0x000080FF gives red 255, green 128, blue 0. The top byte is ignored.
QColor FromColorRef(uint32_t color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

uint32_t ToColorRef(const QColor& color) {
    return static_cast<uint32_t>(color.red()) | static_cast<uint32_t>(color.green()) << 8 |
           static_cast<uint32_t>(color.blue()) << 16;
}

void DrawEdge3d(QPainter& painter, const QRect& rect, const QPalette& colors, bool raised) {
    const QColor light = colors.color(QPalette::Light);
    const QColor dark = colors.color(QPalette::Dark);
    const QColor& topLeft = raised ? light : dark;
    const QColor& bottomRight = raised ? dark : light;
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), topLeft);
    painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), topLeft);
    // Painted after the light or dark top and left strips, so these two win the shared corners at
    // bottom left and top right.
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), bottomRight);
    painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), bottomRight);
}

}  // namespace shell
