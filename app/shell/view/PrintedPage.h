#pragma once
// The printed page's picture drawn on a printer's painter, as strokes that no scale thins out.
//
// The table is drawn into a picture of the page (the drawing layer draws on pictures only) and
// that picture is then laid over the page. On paper it is laid as it is. A preview, though, shows
// the page scaled, at a third of its size or less as it first opens, and a picture scaled down
// keeps only some of its rows and columns: one-pixel edges of the drawing fell between them, and
// the rulers' digits lost their sides. So for a preview the picture is laid and then every row's
// runs of one colour (the paper's white left out) are drawn over it as lines one screen pixel
// thick, which no scale thins out: below the picture's own size each run keeps its place, and
// above it the picture's pixels hold the lines.
#include <QImage>
#include <QRectF>

class QPainter;

namespace orvane {

// Draws the picture over the target rectangle of the painter, with its runs as strokes over it.
void DrawPageStrokes(QPainter& painter, const QImage& page, const QRectF& target);

}  // namespace orvane
