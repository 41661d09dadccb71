#pragma once
// The generation of the raster G-code: every pixel of the engraved colour becomes a plunge at its
// position (rapid move at the upper Z, feed move to the lower Z, rapid move back up). A
// generation is kept as a snapshot, the engraved pixels as a bit mask with the texts it used,
// not as lines of text: the file is written from it, line by line, when it is saved, so a large
// picture never holds its whole text in memory. The engine has no size limit of its own.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/image/Image.h"

namespace brisko {

// "X": one scan line per row, top row first. "Y": one scan line per column. Any other
// direction text generates nothing.
enum class ScanDirection { None, X, Y };
ScanDirection ScanDirectionOf(std::string_view text);

// The serpentine of the scan lines: the first line and every odd-numbered one run from index 0
// up, the other even-numbered ones from the last index down. (So lines 0 and 1 run the same way:
// the operator's files have always started like this.)
class ScanOrder {
public:
    ScanOrder(ScanDirection direction, int width, int height);

    int LineCount() const;
    int LineLength() const;
    static bool RunsUp(int line) { return line == 0 || line % 2 == 1; }
    // Column and row of a line's step.
    std::pair<int, int> PixelAt(int line, int step) const;

private:
    ScanDirection direction_;
    int width_;
    int height_;
};

struct GenerationSettings {
    std::string direction = "X";
    bool engraveBlack = true;  // else white: any pixel whose red component is above 0
    double laser = 0.3;        // mm between neighbouring pixel centres
    int startX = 0;            // start position, already a whole number of mm
    int startY = 0;
    std::string zmax = "0";  // written as given
    std::string zmin = "-1";
};

class Generation {
public:
    Generation() = default;  // nothing generated: no lines

    // Examines the red component of every pixel of a 24-bit picture in scan order; lineDone gets
    // the line counter after each scan line.
    static Generation Run(const image::Image& picture, const GenerationSettings& settings,
                          const std::function<void(std::int64_t counter)>& lineDone = {});

    ScanDirection Direction() const { return direction_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Engraved(int column, int row) const {
        const std::size_t at =
            static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(column);
        return (mask_[at / 64] >> (at % 64)) & 1u;
    }
    std::int64_t EngravedCount() const { return engraved_; }
    std::int64_t LineCount() const { return 3 * engraved_; }
    // The line counter as the window shows it: one more than the lines stored, or 0 when the
    // direction generated nothing.
    std::int64_t Counter() const { return direction_ == ScanDirection::None ? 0 : LineCount() + 1; }

    // The coordinate texts of a column's X and a row's Y, each formatted once.
    const std::string& ColumnText(int column) const { return columnTexts_[static_cast<std::size_t>(column)]; }
    const std::string& RowText(int row) const { return rowTexts_[static_cast<std::size_t>(row)]; }
    const std::string& Zmax() const { return zmax_; }
    const std::string& Zmin() const { return zmin_; }

private:
    ScanDirection direction_ = ScanDirection::None;
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint64_t> mask_;
    std::int64_t engraved_ = 0;
    std::vector<std::string> columnTexts_;
    std::vector<std::string> rowTexts_;
    std::string zmax_;
    std::string zmin_;
};

// X of a column (or Y of a row): laser x index at 15 significant digits plus the start position,
// in the shortest form.
std::string CoordinateText(double laser, int index, int start);

}  // namespace brisko
