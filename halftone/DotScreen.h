#pragma once
// The rotated screen of round dots. A dot at screen row q and column c is folded into a square
// cell of period P = 2t turned by 45 degrees; over the cell stands a hemisphere of height 256 on
// the circle of radius t, and the dot is black where the hemisphere rises above the pixel's
// grey value. The screen depends only on the dot's place, never on the picture, so that two runs
// at the same resolution and dot size lay the same grid.
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

namespace halftone {

// 45 degrees as the screen has always had it, to eight digits (not pi / 4 in double precision):
// a different last digit moves dots.
constexpr double kScreenAngle = 0.78539815;

class DotScreen {
public:
    // Dot size 1, 2 or 3 gives a cell radius t = min(Dx, Dy) x {0.1, 0.15, 0.2} + 0.5 dots.
    DotScreen(float dotsPerMmX, float dotsPerMmY, int dotSize);

    double radius() const { return radius_; }

    // The hemisphere's height at the dot, 0 to 256: dot_threshold of the folded place.
    int dot_threshold(std::int64_t row, std::int64_t column) const;

    // Screens one dot row: `grey` holds a source line's grey values, each repeated `repeat`
    // times across; the packed row gets a 1 (black) for every dot whose height exceeds its grey,
    // the leftmost dot in the most significant bit. The row must be zero on entry and hold at
    // least ceil(grey.size() x repeat / 8) bytes.
    void screen_row(std::int64_t row, std::span<const std::uint8_t> grey, std::int64_t repeat,
                    std::span<std::uint8_t> packed) const;

private:
    // trunc(value) mod the whole period, for 0 <= value < 2^32, without a division.
    double WholeRemainder(double value) const {
        const auto whole = static_cast<std::uint32_t>(value);
        const std::uint64_t low = remainderFactor_ * whole;
        return static_cast<double>(
            static_cast<std::uint32_t>((static_cast<unsigned __int128>(low) * wholePeriod_) >> 64));
    }
    // The folded place's D = t^2 - (X - t)^2 - (Y - t)^2, from which the height is measured.
    double FoldedDepth(double x, double y) const;
    int HeightOf(double depth) const;

    double radius_;                  // t
    double period_;                  // P = 2t
    std::uint32_t wholePeriod_;      // Pn = trunc(P), held below 2^32 (no dot lies that far out)
    std::uint64_t remainderFactor_;  // 2^64 / Pn rounded up, for the remainders
    double cos_;
    double sin_;
    // blackFrom_[v]: the least D whose height exceeds grey v (infinity when none does). The
    // height only grows with D, rounding included, so comparing D with it decides a dot exactly
    // as the square root and the division would, for the price of one comparison.
    std::array<double, 256> blackFrom_;
};

}  // namespace halftone
