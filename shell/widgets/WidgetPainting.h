#pragma once
// Small painting helpers that the controls share: COLORREF values (0x00BBGGRR) as Qt colours and
// back, and the one-pixel 3-D edge of buttons and bar edges.
#include <QColor>
#include <QPalette>
#include <QRect>

#include <cstdint>

class QPainter;

namespace shell {

QColor FromColorRef(uint32_t color);
uint32_t ToColorRef(const QColor& color);

// Light above and left, dark below and right when raised; the other way round when sunken.
void DrawEdge3d(QPainter& painter, const QRect& rect, const QPalette& colors, bool raised);

}  // namespace shell
