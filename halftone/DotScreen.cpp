#include "halftone/DotScreen.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace halftone {

namespace {

double CellShare(int dotSize) {
    switch (dotSize) {
    case 1:
        return 0.1;
    case 2:
        return 0.15;
    default:
        return 0.2;
    }
}

}  // namespace

DotScreen::DotScreen(float dotsPerMmX, float dotsPerMmY, int dotSize)
    : radius_(static_cast<double>(std::min(dotsPerMmX, dotsPerMmY)) * CellShare(dotSize) + 0.5), period_(2 * radius_),
      cos_(std::cos(kScreenAngle)), sin_(std::sin(kScreenAngle)) {
    // Every folded value stays below 2^32 (rows and columns are below 2^31), so a period beyond
    // that folds nothing and its remainders are the values themselves, as with the true period.
    const double whole = std::min(std::trunc(period_), double{std::numeric_limits<std::uint32_t>::max()});
    wholePeriod_ = static_cast<std::uint32_t>(std::max(whole, 1.0));
    // Exact remainders for every 32-bit dividend (Lemire's direct remainder); 1 wraps to 0.
    remainderFactor_ = std::numeric_limits<std::uint64_t>::max() / wholePeriod_ + 1;

    // Non-negative doubles are ordered like their bit patterns, so the least D is found by
    // halving the patterns between 0 and the largest D there is, t^2.
    const double deepest = radius_ * radius_;
    for (int grey = 0; grey < 256; ++grey) {
        if (HeightOf(deepest) <= grey) {
            blackFrom_[grey] = std::numeric_limits<double>::infinity();
            continue;
        }
        std::uint64_t low = 0;                                       // height <= grey
        std::uint64_t high = std::bit_cast<std::uint64_t>(deepest);  // height > grey
        while (high - low > 1) {
            const std::uint64_t middle = low + (high - low) / 2;
            (HeightOf(std::bit_cast<double>(middle)) > grey ? high : low) = middle;
        }
        blackFrom_[grey] = std::bit_cast<double>(high);
    }
}

// Folds the rotated place into the cell and measures how deep inside the circle it lies. For a
// negative Y the fractional part is added, not subtracted: that is how the screen has always been
// laid.
inline double DotScreen::FoldedDepth(double x, double y) const {
    if (x > period_) x = (x - std::trunc(x)) + WholeRemainder(x);
    if (y > period_)
        y = WholeRemainder(y) + std::fabs(y - std::trunc(y));
    else if (y < 0)
        y = period_ - WholeRemainder(std::fabs(y)) + std::fabs(y - std::trunc(y));
    const double dx = x - radius_;
    const double dy = y - radius_;
    return radius_ * radius_ - dx * dx - dy * dy;
}

int DotScreen::HeightOf(double depth) const {
    if (depth < 0) return 0;
    return static_cast<int>(256 * std::sqrt(depth) / radius_);
}

int DotScreen::dot_threshold(std::int64_t row, std::int64_t column) const {
    const double q = static_cast<double>(row);
    const double c = static_cast<double>(column);
    return HeightOf(FoldedDepth(q * cos_ + c * sin_, c * cos_ - q * sin_));
}

void DotScreen::screen_row(std::int64_t row, std::span<const std::uint8_t> grey, std::int64_t repeat,
                           std::span<std::uint8_t> packed) const {
    const double q = static_cast<double>(row);
    const double rowCos = q * cos_;
    const double rowSin = q * sin_;
    std::int64_t column = 0;
    for (const std::uint8_t value : grey) {
        const double blackFrom = blackFrom_[value];
        for (std::int64_t k = 0; k < repeat; ++k, ++column) {
            const double c = static_cast<double>(column);
            const bool black = FoldedDepth(rowCos + c * sin_, c * cos_ - rowSin) >= blackFrom;
            packed[static_cast<std::size_t>(column >> 3)] |= static_cast<std::uint8_t>(black << (7 - (column & 7)));
        }
    }
}

}  // namespace halftone
