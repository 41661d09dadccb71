/*
 * Paints the small check and arrow pictures in code and keeps them in a map by number. The first
 * GridPicture call builds them all, and later calls only look them up.
 */
#include "shell/widgets/GridPictures.h"

#include <QPainter>
#include <QPolygon>
#include <map>

namespace shell {

namespace {

constexpr int kSize = 12;

enum class Mark { None, Tick, Arrow };

struct PictureLook {
    QColor frame;
    QColor inside;
    QColor mark;
    Mark kind;
};

QImage Paint(const PictureLook& look) {
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    image.fill(look.inside);
    QPainter painter(&image);
    painter.setPen(look.frame);
    // A one-pixel pen draws one pixel beyond the given width and height, so 11 covers pixels 0 to
    // 11. The brush is set only afterwards, or the mark's colour would fill the frame.
    painter.drawRect(0, 0, kSize - 1, kSize - 1);
    painter.setPen(look.mark);
    painter.setBrush(look.mark);
    if (look.kind == Mark::Tick) {
        // Two equal strokes, the second one pixel lower, make the tick thicker.
        painter.drawPolyline(QPolygon({QPoint(3, 5), QPoint(5, 8), QPoint(9, 3)}));
        painter.drawPolyline(QPolygon({QPoint(3, 6), QPoint(5, 9), QPoint(9, 4)}));
    } else if (look.kind == Mark::Arrow) {
        painter.drawPolygon(QPolygon({QPoint(3, 4), QPoint(8, 4), QPoint(5, 7)}));
    }
    return image;
}

std::map<int, QImage> MakePictures() {
    const QColor red(255, 0, 0), blue(0, 0, 255), grey(128, 128, 128), white(255, 255, 255);
    return {
        {8074, Paint({red, white, red, Mark::Tick})},    {147, Paint({blue, white, blue, Mark::None})},
        {8003, Paint({blue, white, blue, Mark::Tick})},  {8076, Paint({grey, white, grey, Mark::None})},
        {149, Paint({red, white, red, Mark::Arrow})},    {8004, Paint({blue, blue, white, Mark::Arrow})},
        {8008, Paint({blue, white, blue, Mark::Arrow})},
    };
}

}  // namespace

const QImage& GridPicture(int number) {
    // Both statics live until the program ends, so the returned reference stays valid.
    static const std::map<int, QImage> pictures = MakePictures();
    static const QImage none;
    const auto found = pictures.find(number);
    return found == pictures.end() ? none : found->second;
}

}  // namespace shell
