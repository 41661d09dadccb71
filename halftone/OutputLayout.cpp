/*
 * Turns the picture's pixels, its size in millimetres and the resolution into whole repeat counts
 * and bitmap dimensions, or into an error text. Inputs are checked before the divisions that rely
 * on them, and counts are tested as doubles before they become integers. Callers must look at the
 * error first, since a refused layout may be partly filled.
 */
#include "halftone/OutputLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "halftone/NetBitmap.h"

namespace halftone {

namespace {

// Dot rows and columns are counted in 31 bits, like the screen's counters and the header's
// signed width; a file must fit the header's 32-bit size field.
constexpr double kLargestCount = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kLargestFile = std::numeric_limits<std::uint32_t>::max();

const char* const kBadPictureSize = "The picture's width and height on the drawing must be greater than 0 mm.";
const char* const kBadResolution = "The output resolution must be greater than 0 dots per millimetre.";
const char* const kGapBelowOneRow =
    "The scan gap is smaller than one dot row: the vertical resolution times the scan gap must be at least 1.";
const char* const kPictureTooFine =
    "The picture has more pixels per millimetre than the output has dots, so the halftone would be empty.";
const char* const kTooLarge = "The halftone bitmap would be too large for a BMP file.";

}  // namespace

bool IsPositiveSize(double value) { return std::isfinite(value) && value > 0; }

std::int64_t OutputLayout::FileSize() const { return stride * height + kNetHeaderSize; }

LayoutResult ComputeLayout(const LayoutInput& input) {
    LayoutResult result;
    OutputLayout& layout = result.layout;
    if (!IsPositiveSize(input.widthMm) || !IsPositiveSize(input.heightMm) || input.width < 1 || input.height < 1) {
        result.error = kBadPictureSize;
        return result;
    }
    if (!IsPositiveSize(input.dotsPerMmX) || !IsPositiveSize(input.dotsPerMmY)) {
        result.error = kBadResolution;
        return result;
    }
    // For example, 8 dots per mm with a gap of 0.25 mm give 2, so every second dot row is written.
    const double rowStep = static_cast<double>(input.dotsPerMmY) * static_cast<double>(input.scanGapMm);
    // Written as a negation so that NaN is refused too; the same form guards the repeats below.
    if (!(rowStep >= 1)) {
        result.error = kGapBelowOneRow;
        return result;
    }
    // For example, 600 pixels over 100 mm are 6 per mm; at 20 dots per mm each pixel repeats
    // trunc(3.33) = 3 times.
    layout.pixelsPerMm = input.width / input.widthMm;
    const double columnRepeat = std::trunc(static_cast<double>(input.dotsPerMmX) / layout.pixelsPerMm);
    const double rowRepeat = std::trunc(static_cast<double>(input.dotsPerMmY) / layout.pixelsPerMm);
    if (!(columnRepeat >= 1) || !(rowRepeat >= 1)) {
        result.error = kPictureTooFine;
        return result;
    }
    // Compared as doubles because casting a value beyond the integer's range is undefined. It also
    // bounds the products below.
    if (columnRepeat * input.width > kLargestCount || rowRepeat * input.height > kLargestCount) {
        result.error = kTooLarge;
        return result;
    }
    layout.columnRepeat = static_cast<std::int64_t>(columnRepeat);
    layout.rowRepeat = static_cast<std::int64_t>(rowRepeat);
    // A step beyond every dot row writes the first row only, like any step of that size.
    layout.rowStep = static_cast<std::int64_t>(std::min(std::trunc(rowStep), kLargestCount));
    layout.width = layout.columnRepeat * input.width;
    layout.dotRows = layout.rowRepeat * input.height;
    // Rounds up because row 0 is always kept: 10 dot rows with a step of 4 keep rows 0, 4 and 8,
    // and (10 + 3) / 4 = 3.
    layout.height = (layout.dotRows + layout.rowStep - 1) / layout.rowStep;
    // Pads to whole 32-bit words: 33 dots need two words, 8 bytes.
    layout.stride = (layout.width + 31) / 32 * 4;
    // Width and height are below 2^31 here, so the 64-bit product cannot overflow before this
    // test.
    if (layout.FileSize() > kLargestFile) result.error = kTooLarge;
    return result;
}

}  // namespace halftone
