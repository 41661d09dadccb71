#pragma once
// The sizes of the halftone bitmap, derived from the picture and the machine's resolution.
//
// Every quotient and product is formed in double precision from the float arguments, and every
// "trunc" converts toward zero, so that the header and the rows agree to the dot.
#include <cstdint>
#include <string>

namespace halftone {

struct LayoutInput {
    std::int32_t width = 0;   // W, pixels
    std::int32_t height = 0;  // H, pixels
    double widthMm = 0;       // Wmm
    double heightMm = 0;      // Hmm
    float dotsPerMmX = 0;     // Dx
    float dotsPerMmY = 0;     // Dy
    float scanGapMm = 0;      // G
};

struct OutputLayout {
    double pixelsPerMm = 0;         // p = W / Wmm; Hmm enters only the header
    std::int64_t columnRepeat = 0;  // g = trunc(Dx / p): dots across per pixel
    std::int64_t rowRepeat = 0;     // n = trunc(Dy / p): dot rows per source line
    std::int64_t rowStep = 0;       // m = trunc(Dy x G): every m-th dot row is written
    std::int64_t width = 0;         // L = g x W dots
    std::int64_t height = 0;        // Hout = ceil(H x n / m) rows
    std::int64_t stride = 0;        // S = ceil(L / 8) rounded up to a multiple of 4 bytes
    std::int64_t dotRows = 0;       // H x n, the rows of the screen before decimation

    // S x Hout + 62, the size of the whole file.
    std::int64_t FileSize() const;
};

// The layout, or the reason in words why no bitmap can be made from these values: a size or
// resolution that is not a positive finite number, a scan gap below one dot row (m = 0), a
// picture finer than the output (g = 0 or n = 0: a bitmap without columns or rows), or an output
// beyond what a BMP file and the screen's counters hold.
struct LayoutResult {
    OutputLayout layout;
    std::string error;  // empty when the layout is good
};
LayoutResult ComputeLayout(const LayoutInput& input);

// True for a finite number above 0.
bool IsPositiveSize(double value);

}  // namespace halftone
