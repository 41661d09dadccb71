/*
 * Picks out the pixels to engrave and keeps them as a bit mask, along with the coordinate texts of
 * every column and row. Run fills the mask in plain row order whatever the scan direction,
 * counting the pixels of each row and column as it goes. ScanOrder separately maps a scan line and
 * step to a pixel, so a writer can walk the mask in serpentine order. Both have to agree on what a
 * scan line is: a row for X, a column for Y.
 */
#include "brisko/Generation.h"

#include "brisko/DecimalText.h"

namespace brisko {

// The match is exact and case-sensitive: "x" or an empty text gives None.
ScanDirection ScanDirectionOf(std::string_view text) {
    if (text == "X") return ScanDirection::X;
    if (text == "Y") return ScanDirection::Y;
    return ScanDirection::None;
}

ScanOrder::ScanOrder(ScanDirection direction, int width, int height)
    : direction_(direction), width_(width), height_(height) {}

int ScanOrder::LineCount() const {
    switch (direction_) {
    case ScanDirection::X:
        return height_;
    case ScanDirection::Y:
        return width_;
    case ScanDirection::None:
        break;
    }
    // With no lines to walk, a loop over the scan order ends at once for None, so the length
    // LineLength answers for it is not used.
    return 0;
}

int ScanOrder::LineLength() const { return direction_ == ScanDirection::X ? width_ : height_; }

std::pair<int, int> ScanOrder::PixelAt(int line, int step) const {
    const int index = RunsUp(line) ? step : LineLength() - 1 - step;
    return direction_ == ScanDirection::X ? std::pair{index, line} : std::pair{line, index};
}

std::string CoordinateText(double laser, int index, int start) {
    // Rounding the product before adding the start removes the binary residue: 0.3 x 3 is
    // 0.8999999999999999 as a double, becomes 0.9, and with start 10 gives "10.9".
    return FormatShortest(RoundToSignificant15(laser * index) + start);
}

namespace {

std::vector<std::string> CoordinateTexts(double laser, int count, int start) {
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index) texts.push_back(CoordinateText(laser, index, start));
    return texts;
}

}  // namespace

Generation Generation::Run(const image::Image& picture, const GenerationSettings& settings,
                           const std::function<void(std::int64_t counter)>& lineDone) {
    Generation result;
    result.direction_ = ScanDirectionOf(settings.direction);
    if (result.direction_ == ScanDirection::None || picture.bitsPerPixel() != 24) {
        // A picture of another depth may come with a valid direction; resetting it makes Counter()
        // answer 0 instead of 1.
        result.direction_ = ScanDirection::None;
        return result;
    }
    result.width_ = picture.width();
    result.height_ = picture.height();
    result.zmax_ = settings.zmax;
    result.zmin_ = settings.zmin;
    result.columnTexts_ = CoordinateTexts(settings.laser, result.width_, settings.startX);
    result.rowTexts_ = CoordinateTexts(settings.laser, result.height_, settings.startY);
    const std::size_t pixels = static_cast<std::size_t>(result.width_) * static_cast<std::size_t>(result.height_);
    // Rounded up to whole 64-bit words: 130 pixels take 3. The zero fill matters because the loop
    // below only sets bits.
    result.mask_.assign((pixels + 63) / 64, 0);
    // The mask is filled row by row; which pixels the scan lines take, and in what order, is the
    // writer's business, so the counter after each scan line is counted in scan order here.
    std::vector<std::int64_t> engravedInRow(static_cast<std::size_t>(result.height_), 0);
    std::vector<std::int64_t> engravedInColumn(static_cast<std::size_t>(result.width_), 0);
    for (int row = 0; row < result.height_; ++row) {
        const std::uint8_t* pixel = picture.row(row);
        const std::size_t first = static_cast<std::size_t>(row) * static_cast<std::size_t>(result.width_);
        for (int column = 0; column < result.width_; ++column, pixel += 3) {
            const bool black = pixel[2] == 0;
            // Red is the third byte of a pixel. With engraveBlack a pixel is kept when its red is
            // 0, otherwise when its red is above 0.
            if (black != settings.engraveBlack) continue;
            const std::size_t at = first + static_cast<std::size_t>(column);
            // Engraved() reads the same layout, so both must change together: pixel 70 is bit 6 of
            // word 1.
            result.mask_[at / 64] |= std::uint64_t{1} << (at % 64);
            ++engravedInRow[static_cast<std::size_t>(row)];
            ++engravedInColumn[static_cast<std::size_t>(column)];
        }
    }
    // A line's total is the same whichever way it is run, so these counts serve the serpentine
    // without following it.
    const std::vector<std::int64_t>& perLine = result.direction_ == ScanDirection::X ? engravedInRow : engravedInColumn;
    for (const std::int64_t count : perLine) {
        result.engraved_ += count;
        // Three lines of text per pixel plus one: after 5 engraved pixels the counter is 16. These
        // calls come after the whole picture has been examined, not during the pass over it.
        if (lineDone) lineDone(3 * result.engraved_ + 1);
    }
    return result;
}

}  // namespace brisko
