#include "app/shell/view/PrintedPage.h"

#include <QColor>
#include <QLineF>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace orvane {

namespace {

// A run of one pixel is drawn as a line this long through its middle: with its square ends it
// covers the pixel, where a line of no length (or a point) the painter leaves out at some scales.
constexpr double kSinglePixelLength = 0.5;

// The runs of one colour, and how many pixels they cover.
struct ColourRuns {
    std::vector<QLineF> lines;
    qint64 pixels = 0;
};

// Each row's runs of one colour, as lines through the middle of their pixels; by colour.
std::map<QRgb, ColourRuns> RunsOf(const QImage& picture) {
    std::map<QRgb, ColourRuns> runs;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width();) {
            const QRgb colour = row[x] | 0xFF000000u;
            int end = x + 1;
            while (end < picture.width() && (row[end] | 0xFF000000u) == colour) ++end;
            ColourRuns& of = runs[colour];
            if (end - x == 1)
                of.lines.emplace_back(x + 0.5 - kSinglePixelLength / 2, y + 0.5, x + 0.5 + kSinglePixelLength / 2,
                                      y + 0.5);
            else
                of.lines.emplace_back(x + 0.5, y + 0.5, end - 0.5, y + 0.5);
            of.pixels += end - x;
            x = end;
        }
    }
    return runs;
}

// The colours to draw as strokes, those that cover the most first, so that where a scale puts
// several rows on one screen row the thinnest things drawn (edges, digits) are drawn last and
// stay. The paper's white and the colour that covers most (the table's background) are left to
// the picture: there is nothing thin in them to lose.
std::vector<const ColourRuns*> StrokeOrder(const std::map<QRgb, ColourRuns>& runs, std::vector<QRgb>& colours) {
    std::vector<std::pair<qint64, QRgb>> byCover;
    for (const auto& [colour, of] : runs) byCover.emplace_back(of.pixels, colour);
    std::sort(byCover.begin(), byCover.end(), std::greater<>());
    std::vector<const ColourRuns*> order;
    colours.clear();
    for (std::size_t n = 1; n < byCover.size(); ++n) {
        if (byCover[n].second == qRgb(255, 255, 255)) continue;
        order.push_back(&runs.at(byCover[n].second));
        colours.push_back(byCover[n].second);
    }
    return order;
}

}  // namespace

void DrawPageStrokes(QPainter& painter, const QImage& page, const QRectF& target) {
    if (page.isNull() || target.isEmpty()) return;
    painter.drawImage(target, page);
    const QImage picture = page.convertToFormat(QImage::Format_RGB32);
    const std::map<QRgb, ColourRuns> runs = RunsOf(picture);
    std::vector<QRgb> colours;
    const std::vector<const ColourRuns*> order = StrokeOrder(runs, colours);
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / page.width(), target.height() / page.height());
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Width 0: one device pixel, whatever the scale.
    QPen pen(Qt::black, 0.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    for (std::size_t n = 0; n < order.size(); ++n) {
        pen.setColor(QColor::fromRgb(colours[n]));
        painter.setPen(pen);
        painter.drawLines(order[n]->lines.data(), static_cast<int>(order[n]->lines.size()));
    }
    painter.restore();
}

}  // namespace orvane
