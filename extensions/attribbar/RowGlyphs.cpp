/*
 * Draws the small pictures of the rows in code, a new pixmap for each request. Colour carries the
 * state: grey for an ordinary row, blue for a selected one, and a blue face with a white triangle
 * for an open drop-down.
 */
#include "extensions/attribbar/RowGlyphs.h"

#include <QPainter>
#include <QPolygon>

namespace attribbar {

namespace {

const QColor kLightGrey(192, 192, 192);
const QColor kBlue(0, 0, 255);

QPixmap Blank(int side, const QColor& fill) {
    QPixmap pixmap(side, side);
    pixmap.fill(fill);
    return pixmap;
}

// An outline reaches one pixel beyond the size given, so side - 1 keeps it inside the pixmap.
void Frame(QPainter& painter, int side, const QColor& colour) {
    painter.setPen(colour);
    painter.drawRect(0, 0, side - 1, side - 1);
}

QPixmap CheckBox(const QColor& colour, bool ticked) {
    QPixmap pixmap = Blank(kCheckBoxSide, Qt::white);
    QPainter painter(&pixmap);
    Frame(painter, kCheckBoxSide, colour);
    if (ticked) {
        QPen pen(colour);
        pen.setWidth(2);
        painter.setPen(pen);
        painter.drawPolyline(QPolygon({QPoint(3, 7), QPoint(6, 10), QPoint(11, 4)}));
    }
    return pixmap;
}

QPixmap Arrow(const QColor& face, const QColor& frame, const QColor& triangle) {
    QPixmap pixmap = Blank(kArrowSide, face);
    QPainter painter(&pixmap);
    Frame(painter, kArrowSide, frame);
    painter.setPen(triangle);
    painter.setBrush(triangle);
    // Points down and is symmetrical about x 8: eight pixels wide at the top, four deep.
    painter.drawPolygon(QPolygon({QPoint(4, 6), QPoint(12, 6), QPoint(8, 10)}));
    return pixmap;
}

QPixmap Ellipsis() {
    QPixmap pixmap = Blank(kEllipsisSide, kLightGrey);
    QPainter painter(&pixmap);
    // Three dots of two pixels with gaps of two: columns 3-4, 7-8 and 11-12.
    for (int x : {3, 7, 11}) painter.fillRect(x, 10, 2, 2, Qt::black);
    return pixmap;
}

}  // namespace

QPixmap RowGlyph(int number) {
    switch (number) {
    case kClearBox:
        return CheckBox(kLightGrey, false);
    case kCheckedBox:
        return CheckBox(kLightGrey, true);
    case kClearBoxSelected:
        return CheckBox(kBlue, false);
    case kCheckedBoxSelected:
        return CheckBox(kBlue, true);
    case kArrow:
        return Arrow(Qt::white, kLightGrey, kLightGrey);
    case kArrowSelected:
        return Arrow(Qt::white, kBlue, kBlue);
    case kArrowOpen:
        return Arrow(kBlue, kBlue, Qt::white);
    case kEllipsis:
        return Ellipsis();
    default:
        // An unknown number gives a null pixmap, which draws nothing.
        return {};
    }
}

}  // namespace attribbar
