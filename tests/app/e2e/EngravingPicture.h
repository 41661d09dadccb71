#pragma once
// An engraving read back from the output data as the independent reader dumps it: every scan
// line's stretches (its scan record's points two by two, at the height of the move before it),
// drawn into a picture of one row a line and one column a line step, dark where a stretch burns.
#include <QImage>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "app/technics/records/OutputRecords.h"
#include "tests/app/e2e/ShippedMachineJob.h"

namespace engraving_picture {

struct EngravedLine {
    double y = 0.0;
    std::vector<std::array<double, 2>> stretches;  // lower x first
};

inline std::vector<EngravedLine> EngravedLines(const std::vector<shipped_job::PlannedBlock>& blocks) {
    std::vector<EngravedLine> lines;
    double y = 0.0;
    for (const shipped_job::PlannedBlock& block : blocks) {
        if (!shipped_job::IsScanBlock(block)) continue;
        for (const shipped_job::PlannedRecord& record : block.records) {
            if (record.type == technics::kPolylineRecord && !record.points.empty()) y = record.points.back()[1];
            if (record.type != technics::kPointListRecord || record.pairs.size() < 2) continue;
            EngravedLine line{y, {}};
            for (std::size_t k = 0; k + 1 < record.pairs.size(); k += 2)
                line.stretches.push_back({std::min(record.pairs[k][0], record.pairs[k + 1][0]),
                                          std::max(record.pairs[k][0], record.pairs[k + 1][0])});
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

// The picture: pixel (row, column) covers x0 + column * step .. + step on the line at
// top - row * step; 1 dark, 0 light.
struct Raster {
    double x0 = 0.0;
    double top = 0.0;
    double step = 0.1;
    int columns = 0;
    int rows = 0;
    std::vector<unsigned char> dark;

    unsigned char At(int row, int column) const { return dark[static_cast<std::size_t>(row) * columns + column]; }
    double X(int column) const { return x0 + (column + 0.5) * step; }
    double Y(int row) const { return top - row * step; }
};

// The lines drawn over their own extent widened by the margin on every side.
inline Raster RasterOf(const std::vector<EngravedLine>& lines, double step, double margin) {
    Raster raster;
    raster.step = step;
    if (lines.empty()) return raster;
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (const EngravedLine& line : lines) {
        y0 = std::min(y0, line.y), y1 = std::max(y1, line.y);
        for (const auto& s : line.stretches) x0 = std::min(x0, s[0]), x1 = std::max(x1, s[1]);
    }
    raster.x0 = x0 - margin;
    raster.top = y1 + margin;
    raster.columns = static_cast<int>(std::ceil((x1 - x0 + 2 * margin) / step));
    raster.rows = static_cast<int>(std::ceil((y1 - y0 + 2 * margin) / step)) + 1;
    raster.dark.assign(static_cast<std::size_t>(raster.columns) * raster.rows, 0);
    for (const EngravedLine& line : lines) {
        const int row = static_cast<int>(std::lround((raster.top - line.y) / step));
        for (const auto& s : line.stretches) {
            const int first = std::max(0, static_cast<int>(std::ceil((s[0] - raster.x0) / step - 0.5)));
            for (int c = first; c < raster.columns && raster.X(c) < s[1]; ++c)
                if (raster.X(c) > s[0]) raster.dark[static_cast<std::size_t>(row) * raster.columns + c] = 1;
        }
    }
    return raster;
}

// The picture as a grey PNG, each pixel `scale` times wide and high, dark black on white.
inline bool WritePng(const Raster& raster, const std::string& file, int scale) {
    QImage picture(raster.columns * scale, raster.rows * scale, QImage::Format_Grayscale8);
    for (int r = 0; r < picture.height(); ++r) {
        uchar* line = picture.scanLine(r);
        for (int c = 0; c < picture.width(); ++c) line[c] = raster.At(r / scale, c / scale) ? 0 : 255;
    }
    return picture.save(QString::fromStdString(file), "PNG");
}

}  // namespace engraving_picture
