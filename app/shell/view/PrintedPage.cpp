#include "app/shell/view/PrintedPage.h"

#include <QColor>
#include <QLineF>
#include <QPainter>
#include <QPen>

#include <map>
#include <vector>

namespace orvane {

namespace {

// A run of one pixel is still a line, not a point, as the painter draws points itself: a line
// this much longer than nothing, with its square ends, is the pixel.
constexpr double kSinglePixelLength = 1.0 / 64;

using PageRuns = std::map<QRgb, std::vector<QLineF>>;

// Each row's runs of one colour other than white, as lines through the middle of their pixels.
PageRuns RunsOf(const QImage& page) {
    const QImage picture = page.convertToFormat(QImage::Format_RGB32);
    const QRgb white = qRgb(255, 255, 255);
    PageRuns runs;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width();) {
            const QRgb colour = row[x] | 0xFF000000u;
            int end = x + 1;
            while (end < picture.width() && (row[end] | 0xFF000000u) == colour) ++end;
            if (colour != white) {
                const double last = end - 0.5 + (end - x == 1 ? kSinglePixelLength : 0.0);
                runs[colour].emplace_back(x + 0.5, y + 0.5, last, y + 0.5);
            }
            x = end;
        }
    }
    return runs;
}

}  // namespace

void DrawPageStrokes(QPainter& painter, const QImage& page, const QRectF& target) {
    if (page.isNull() || target.isEmpty()) return;
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / page.width(), target.height() / page.height());
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(Qt::black, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    for (const auto& [colour, lines] : RunsOf(page)) {
        pen.setColor(QColor::fromRgb(colour));
        painter.setPen(pen);
        painter.drawLines(lines.data(), static_cast<int>(lines.size()));
    }
    painter.restore();
}

}  // namespace orvane
